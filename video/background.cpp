// The background renderer: one name table into the drawing picture, one 8 x 8 copy per cell whose tile
// number changed since it was last drawn (or every cell after RedrawAll).
#include "video/background.h"

namespace lumbra {

void DrawBackground(const PpuState& ppu, Screens& s) {
    const uint8_t ctrl = ppu.PpuCtrl;
    const uint8_t mask = ppu.PpuMask;
    if ((mask & 8) == 0) {
        // Background off: both screen pictures are cleared (whole, whatever the display size) on every
        // drawn frame, and the frame after it is switched on again redraws every cell.
        s.Pant[0].Clear();
        s.ClearDisplay();
        s.RedrawAll = true;
        return;
    }
    int a = 0x2000 + 0x400 * (ctrl & 3);
    const Surface& tiles = s.Pat[(ctrl >> 4) & 1];
    Surface& screen = s.Pant[0];
    // The drawing picture holds all 32 x 30 cells and the tile picture all 16 x 16 tiles (they are made
    // that size), so every cell is the fixed-size 8 x 8 copy, from pointers and row lengths taken once here.
    // Were either picture ever smaller, each cell would take the clipped BitBlt instead.
    const bool whole =
        surface_detail::HoldsTile(screen, 8 * 31, 8 * 29) && surface_detail::HoldsTile(tiles, 8 * 15, 8 * 15);
    Pixel* const to = screen.data();
    const Pixel* const from = tiles.data();
    const auto toStride = static_cast<size_t>(screen.width());
    const auto fromStride = static_cast<size_t>(tiles.width());
    const bool redrawAll = s.RedrawAll;
    int i = 0;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 32; ++column, ++i) {
            // A name-table cell holds a byte; the low byte is taken in any case, so the number always names
            // one of the 256 tiles of the picture.
            const Cell n = static_cast<Cell>(ppu.PpuMem[a++] & 0xFF);
            if (!redrawAll && s.DrawnTiles[i] == n) continue;
            s.DrawnTiles[i] = n;
            s.DirtyBlocks[column / 2][row / 2] = true;
            const int sx = (n & 15) * 8, sy = (n & 240) / 2;
            if (whole) {
                surface_detail::Tile<Rop::SrcCopy>(to + 8 * row * toStride + 8 * column, toStride,
                                                   from + sy * fromStride + sx, fromStride);
            } else {
                BitBlt(screen, 8 * column, 8 * row, 8, 8, tiles, sx, sy, Rop::SrcCopy);
            }
        }
    }
    s.RedrawAll = false;
}

}  // namespace lumbra
