#pragma once
// The background renderer: the name table drawn from the tile pictures.
#include "core/machine.h"
#include "video/screens.h"

namespace lumbra {

// Draws the selected name table into Pant[0], only the cells that changed unless RedrawAll.
void DrawBackground(const Machine& m, Screens& s);

}  // namespace lumbra
