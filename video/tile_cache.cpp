// Decodes the two pattern tables into ready-made 8 x 8 tile pictures, so that every background tile and
// every sprite is later one block copy. Paid once per opened cartridge.
#include "video/tile_cache.h"

namespace lumbra {

namespace {

// The four fixed shades by 2-bit pixel value. Value 0, transparent in sprites, is white.
constexpr Pixel kShade[4] = {ColorFromBgr(0xFFFFFF), ColorFromBgr(0xC0C0C0), ColorFromBgr(0x808080),
                             ColorFromBgr(0x000000)};
constexpr Pixel kMaskClear = ColorFromBgr(0x000000);   // value 0: the sprite is transparent here
constexpr Pixel kMaskOpaque = ColorFromBgr(0xFFFFFF);  // values 1-3

// One colour picture b (pattern table b & 1; mirrored when b >= 2) and its mask Pat[b + 4].
void DecodePicture(const std::array<uint8_t, 0x2000>& pattern, Surface& colour, Surface& mask, int b) {
    int bitMask[8];
    for (int c = 0; c < 8; ++c) bitMask[c] = b < 2 ? 128 >> c : 1 << c;  // mirrored: columns reversed
    int a = (b & 1) ? 0x1000 : 0x0000;
    for (int R = 0; R < 16; ++R) {
        for (int C = 0; C < 16; ++C) {
            for (int r = 0; r < 8; ++r) {
                const int lo = pattern[static_cast<size_t>(a)];
                const int hi = pattern[static_cast<size_t>(a + 8)];
                Pixel* crow = colour.row(8 * R + r) + 8 * C;
                Pixel* mrow = mask.row(8 * R + r) + 8 * C;
                for (int c = 0; c < 8; ++c) {
                    const int v = ((lo & bitMask[c]) ? 1 : 0) + ((hi & bitMask[c]) ? 2 : 0);
                    crow[c] = kShade[v];
                    mrow[c] = v == 0 ? kMaskClear : kMaskOpaque;
                }
                ++a;
            }
            a += 8;  // past the plane-1 bytes, to the next tile
        }
    }
}

}  // namespace

void BuildTileCache(const Machine& m, Screens& s) {
    // Only the low 8 bits of a cell are pattern data.
    std::array<uint8_t, 0x2000> source;
    for (size_t a = 0; a < source.size(); ++a) source[a] = static_cast<uint8_t>(m.PpuMem[a] & 0xFF);
    BuildTilePictures(source, s);
}

void BuildTilePictures(const std::array<uint8_t, 0x2000>& source, Screens& s) {
    s.TileSource = source;
    s.TilesBuilt = true;
    for (int b = 0; b < 4; ++b) DecodePicture(source, s.Pat[b], s.Pat[b + 4], b);
    // Pat[8..15] are never drawn into.
}

}  // namespace lumbra
