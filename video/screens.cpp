// The main window's pictures with their back colours, all cleared at creation.
#include "video/screens.h"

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

}  // namespace lumbra
