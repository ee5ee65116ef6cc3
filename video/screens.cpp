// The main window's pictures with their back colours, all cleared at creation.
#include "video/screens.h"

#include <algorithm>

namespace lumbra {

namespace {
constexpr int kScreenWidth = 640, kScreenHeight = 480;  // the largest display size
constexpr int kTilePictureSize = 128;                    // 16 x 16 tiles of 8 x 8
constexpr int kSpriteStoreSize = 256;
}  // namespace

Screens::Screens() {
    Pant[0] = Surface(kScreenWidth, kScreenHeight, ColorFromBgr(0x404040));
    Pant[1] = Surface(kScreenWidth, kScreenHeight, ColorFromBgr(0x000000));
    for (Surface& p : Pat) p = Surface(kTilePictureSize, kTilePictureSize, ColorFromBgr(0x808080));
    Sprite = Surface(kSpriteStoreSize, kSpriteStoreSize, ColorFromBgr(0x000000));
    // Nothing is saved under any sprite yet.
    SavedX.fill(999);
    SavedY.fill(0);
}

void Screens::ClearDisplay() {
    Pant[1].Clear();
    std::fill(&DisplayShown[0][0], &DisplayShown[0][0] + 16 * 15, false);
    std::fill(&DisplayOwed[0][0], &DisplayOwed[0][0] + 16 * 15, false);
    AnyDisplayOwed = false;
}

void Screens::PayDisplay() {
    if (!AnyDisplayOwed) return;
    AnyDisplayOwed = false;
    for (int column = 0; column < 16; ++column) {
        for (int row = 0; row < 15; ++row) {
            if (!DisplayOwed[column][row]) continue;
            DisplayOwed[column][row] = false;
            StretchBlt(Pant[1], column * 32, row * 32, 32, 32, Pant[0], column * 16, row * 16, 16, 16, Rop::SrcCopy);
        }
    }
}

}  // namespace lumbra
