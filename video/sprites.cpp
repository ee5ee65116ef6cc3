// The sprite renderer. The background renderer redraws only changed cells, so sprites undo themselves:
// each drawn frame first copies back the areas saved under the last frame's sprites, then saves the
// areas under this frame's sprites, then draws them. All restores come before the first save and all
// saves before the first draw, so no saved area ever holds a sprite and overlaps restore cleanly.
#include "video/sprites.h"

namespace lumbra {

namespace {

constexpr int16_t kNothingSaved = 999;

// Marks the four 16 x 16 blocks an 8 x 8 area at (x, y) can touch. Areas come from sprite bytes
// (x <= 255, y <= 239), so indices stay within 0..16 across and 0..15 down. SavedX/SavedY are open to
// the owner of Screens, though: a block outside the 18 x 18 grid is skipped rather than written.
void MarkArea(Screens& s, int x, int y) {
    const int bx = x / 16, by = y / 16;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int c = bx + dx, r = by + dy;
            if (c >= 0 && c < 18 && r >= 0 && r < 18) s.DirtyBlocks[c][r] = true;
        }
}

// The cell of sprite i in the save-under store.
inline int CellX(int i) { return (i & 7) * 8; }
inline int CellY(int i) { return (i / 8) * 8; }

// The four fields of sprite i. A sprite cell holds a byte; only its low byte is taken, so every
// position, tile number and attribute is 0..255 and every copy and mark stays in range.
struct SpriteFields {
    int y, tile, attr, x;
};
inline SpriteFields Fields(const PpuState& ppu, int i) {
    return {ppu.SpriteMem[4 * i] & 0xFF, ppu.SpriteMem[4 * i + 1] & 0xFF, ppu.SpriteMem[4 * i + 2] & 0xFF,
            ppu.SpriteMem[4 * i + 3] & 0xFF};
}

void RestorePass(Screens& s) {
    if (!s.SpritesShown) {
        s.SavedX.fill(kNothingSaved);
        return;
    }
    for (int i = 0; i < 64; ++i) {
        if (s.SavedX[i] >= kNothingSaved) continue;
        MarkArea(s, s.SavedX[i], s.SavedY[i]);
        BitBlt(s.Pant[0], s.SavedX[i], s.SavedY[i], 8, 8, s.Sprite, CellX(i), CellY(i), Rop::SrcCopy);
        s.SavedX[i] = kNothingSaved;
    }
}

void SavePass(const PpuState& ppu, Screens& s) {
    for (int i = 0; i < 64; ++i) {
        const SpriteFields f = Fields(ppu, i);
        // A sprite at exactly (0, 0) is drawn below but never saved, so it is never restored either.
        if (f.y >= 240 || (f.x == 0 && f.y == 0) || (f.attr & 32)) continue;
        s.SavedX[i] = static_cast<int16_t>(f.x);
        s.SavedY[i] = static_cast<int16_t>(f.y);
        BitBlt(s.Sprite, CellX(i), CellY(i), 8, 8, s.Pant[0], f.x, f.y, Rop::SrcCopy);
    }
}

void DrawPass(const PpuState& ppu, Screens& s, int t) {
    for (int i = 0; i < 64; ++i) {  // ascending: a higher sprite covers a lower one
        const SpriteFields f = Fields(ppu, i);
        if (f.y >= 240 || (f.attr & 32)) continue;
        const int flip = (f.attr & 64) ? 1 : 0;
        const int sx = (f.tile & 15) * 8, sy = (f.tile & 240) / 2;
        MarkArea(s, f.x, f.y);
        const Surface& colour = s.Pat[t + 2 * flip];
        if (s.UseMask) {
            // OR with the mask turns the opaque pixels white; AND with the colour picture (white where
            // transparent) then leaves the background there and gives the opaque pixels their shade.
            BitBlt(s.Pant[0], f.x, f.y, 8, 8, s.Pat[4 + t + 2 * flip], sx, sy, Rop::SrcPaint);
            BitBlt(s.Pant[0], f.x, f.y, 8, 8, colour, sx, sy, Rop::SrcAnd);
        } else {
            // The whole cell, value-0 pixels as white.
            BitBlt(s.Pant[0], f.x, f.y, 8, 8, colour, sx, sy, Rop::SrcCopy);
        }
    }
}

}  // namespace

void DrawSprites(const PpuState& ppu, Screens& s) {
    const int t = (ppu.PpuCtrl >> 3) & 1;
    RestorePass(s);
    if ((ppu.PpuMask & 16) == 0) {
        s.SpritesShown = false;
        return;
    }
    s.SpritesShown = true;
    SavePass(ppu, s);
    DrawPass(ppu, s, t);
}

}  // namespace lumbra
