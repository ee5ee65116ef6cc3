#pragma once
// The sprite renderer: the 64 sprites drawn over the background, with what lies under them saved.
#include "video/ppu_state.h"
#include "video/screens.h"

namespace lumbra {

// Restores, saves and draws the 64 sprites on Pant[0].
void DrawSprites(const PpuState& ppu, Screens& s);

}  // namespace lumbra
