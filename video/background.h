#pragma once
// The background renderer: the name table drawn from the tile pictures.
#include "video/ppu_state.h"
#include "video/screens.h"

namespace lumbra {

// Draws the selected name table into Pant[0], only the cells that changed unless RedrawAll.
void DrawBackground(const PpuState& ppu, Screens& s);

}  // namespace lumbra
