#pragma once
// The main window's pictures and the renderers' bookkeeping, kept between frames. Owned by the front end;
// Qt-free, so the renderers can be tested pixel by pixel.
#include <array>
#include <cstdint>

#include "core/machine.h"
#include "video/surface.h"

namespace lumbra {

struct Screens {
    Screens();

    // Pant[0]: the drawing picture (256 x 240, dark grey); Pant[1]: the display picture (black).
    // Both are 640 x 480 in storage, the largest display size, so every copy fits.
    std::array<Surface, 2> Pant;
    // Pat[0..3]: tile pictures (pattern table t, mirrored f) at Pat[t + 2f]; Pat[4..7] their masks;
    // Pat[8..15] exist and are never drawn into. 128 x 128, grey back colour.
    std::array<Surface, 16> Pat;
    // Save-under store of the sprite renderer: 256 x 256, black. Sprite i saves its 8 x 8 area at cell
    // ((i & 7) * 8, (i / 8) * 8), so only the top-left 64 x 64 pixels are ever written.
    Surface Sprite;
    // What Pat[0..7] were decoded from: the low bytes of PpuMem $0000-$1FFF when the tile cache was last
    // built (TilesBuilt false: never built, the pictures are their back colour). The pictures are not a
    // function of the pattern memory of the moment, which the program may change after the build; this is
    // what a saved state keeps of them.
    std::array<uint8_t, 0x2000> TileSource{};
    bool TilesBuilt = false;

    bool RedrawAll = true;
    std::array<Cell, 960> DrawnTiles{};
    // DirtyBlocks[column][row], 18 x 18 flags for 16 x 16-pixel blocks of the drawing picture.
    bool DirtyBlocks[18][18] = {};
    bool SpritesShown = false;
    // Top-left corner of the area saved under sprite i; SavedX 999 means nothing is saved (the start).
    std::array<int16_t, 64> SavedX{};
    std::array<int16_t, 64> SavedY{};

    // The display picture's doubled blocks when the screen is handed the drawing picture instead (the
    // presentation step of double buffering with dirty rectangles, when the toolkit scales the drawing
    // picture itself). Shown[c][r]: block (c, r) of the display picture is, or is owed, the drawing
    // picture's 16 x 16 block doubled; Owed[c][r]: that copy has not been made yet. The display picture is
    // made whole only when something reads it (PayDisplay).
    bool DisplayShown[16][15] = {};
    bool DisplayOwed[16][15] = {};
    bool AnyDisplayOwed = false;
    // Clears the display picture to its back colour; nothing is shown of the drawing picture then.
    void ClearDisplay();
    // Makes the owed copies into the display picture, which then holds what copying every frame gives.
    void PayDisplay();

    // Start-up flag: sprites drawn with their masks (transparent) rather than as plain 8 x 8 copies.
    bool UseMask = false;
};

}  // namespace lumbra
