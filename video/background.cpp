// The background renderer: one name table into the drawing picture, one 8 x 8 copy per cell whose tile
// number changed since it was last drawn (or every cell after RedrawAll).
#include "video/background.h"

namespace lumbra {

void DrawBackground(const Machine& m, Screens& s) {
    const uint8_t ctrl = m.PpuCtrl;
    const uint8_t mask = m.PpuMask;
    if ((mask & 8) == 0) {
        // Background off: both screen pictures are cleared (whole, whatever the display size) on every
        // drawn frame, and the frame after it is switched on again redraws every cell.
        s.Pant[0].Clear();
        s.Pant[1].Clear();
        s.RedrawAll = true;
        return;
    }
    int a = 0x2000 + 0x400 * (ctrl & 3);
    const Surface& tiles = s.Pat[(ctrl >> 4) & 1];
    Surface& screen = s.Pant[0];
    int i = 0;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 32; ++column, ++i) {
            // A name-table cell holds a byte; the low byte is taken in any case, so the number always names
            // one of the 256 tiles of the picture.
            const Cell n = static_cast<Cell>(m.PpuMem[a++] & 0xFF);
            if (!s.RedrawAll && s.DrawnTiles[i] == n) continue;
            s.DrawnTiles[i] = n;
            s.DirtyBlocks[column / 2][row / 2] = true;
            BitBlt(screen, 8 * column, 8 * row, 8, 8, tiles, (n & 15) * 8, (n & 240) / 2, Rop::SrcCopy);
        }
    }
    s.RedrawAll = false;
}

}  // namespace lumbra
