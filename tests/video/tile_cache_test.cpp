// The pictures of the main window and the tile cache decoded from the pattern tables.
#include <gtest/gtest.h>

#include <string>

#include "fresh_machine.h"
#include "video/tile_cache.h"

namespace lumbra {
namespace {


constexpr Pixel kWhite = 0xFFFFFFFFu, kLight = 0xFFC0C0C0u, kDark = 0xFF808080u, kBlack = 0xFF000000u;
// Indexed by a pixel's two-bit value, plane 0 giving 1 and plane 1 giving 2, so the shades run
// from white at 0 to black at 3.
constexpr Pixel kShades[4] = {kWhite, kLight, kDark, kBlack};

void ExpectFilled(const Surface& s, int w, int h, Pixel back, const std::string& what) {
    EXPECT_EQ(s.width(), w) << what;
    EXPECT_EQ(s.height(), h) << what;
    EXPECT_EQ(s.backColor(), back) << what;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(s.Point(x, y), back) << what;
}

TEST(Screens, PicturesStartClearedToTheirBackColours) {
    Screens s;
    ExpectFilled(s.Pant[0], 640, 480, ColorFromBgr(0x404040), "Pant 0");
    ExpectFilled(s.Pant[1], 640, 480, ColorFromBgr(0x000000), "Pant 1");
    for (int i = 0; i < 16; ++i) ExpectFilled(s.Pat[i], 128, 128, ColorFromBgr(0x808080), "Pat " + std::to_string(i));
    ExpectFilled(s.Sprite, 256, 256, kBlack, "Sprite");
    EXPECT_TRUE(s.RedrawAll);
    EXPECT_FALSE(s.SpritesShown);
    EXPECT_FALSE(s.UseMask);
    // The saved positions start at 999, not zero, so a new Screens is told apart from one with
    // sprites saved at the left edge.
    for (int16_t x : s.SavedX) EXPECT_EQ(x, 999);
}

class TileCache : public ::testing::Test {
protected:
    void SetUp() override { m = test::MakeMachine(); }
    std::unique_ptr<Machine> m;
    Screens s;
};

// Every pixel of the eight pictures against the two-plane form read straight from PpuMem: table t at
// $1000 t, tile n at 16 n, row r, bit 7 leftmost; mirrored pictures read column 7 - c.
TEST_F(TileCache, EveryPixelOfTheEightPictures) {
    uint32_t seed = 12345;
    for (int a = 0; a < 0x2000; ++a) {
        seed = seed * 1103515245u + 12345u;
        m->PpuMem[a] = static_cast<Cell>((seed >> 16) & 0xFF);
    }
    m->PpuMem[0x0000] = 0x1FF;          // only the low byte of a cell counts...
    m->PpuMem[0x0008] = -1;             // ...in either plane
    m->PpuMem[0x2000] = 0xFF;           // not pattern data
    BuildTileCache(*m, s);

    for (int b = 0; b < 8; ++b) {
        const int t = b & 1;
        const bool mirrored = (b & 2) != 0, isMask = b >= 4;
        for (int n = 0; n < 256; ++n)
            for (int r = 0; r < 8; ++r) {
                const int lo = m->PpuMem[0x1000 * t + 16 * n + r] & 0xFF;
                const int hi = m->PpuMem[0x1000 * t + 16 * n + r + 8] & 0xFF;
                for (int c = 0; c < 8; ++c) {
                    const int bit = 7 - (mirrored ? 7 - c : c);
                    const int v = ((lo >> bit) & 1) + 2 * ((hi >> bit) & 1);
                    const Pixel want = isMask ? (v == 0 ? kBlack : kWhite) : kShades[v];
                    ASSERT_EQ(s.Pat[b].Point((n % 16) * 8 + c, (n / 16) * 8 + r), want)
                        << "Pat " << b << " tile " << n << " row " << r << " column " << c;
                }
            }
    }
    for (int i = 8; i < 16; ++i) ExpectFilled(s.Pat[i], 128, 128, ColorFromBgr(0x808080), "Pat " + std::to_string(i));
}

struct TileCase {
    const char* name;
    int table, tile;
    uint8_t plane0, plane1;  // every row of the tile
    int picture;
    int column;     // a column of the tile's first row...
    Pixel colour;   // ...its colour there
    Pixel others;   // and the colour of the other seven columns
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TileCacheCase : public TileCache, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileCacheCase, ShadesMasksAndMirroring) {
    const TileCase& c = GetParam();
    for (int r = 0; r < 8; ++r) {
        m->PpuMem[0x1000 * c.table + 16 * c.tile + r] = c.plane0;
        m->PpuMem[0x1000 * c.table + 16 * c.tile + r + 8] = c.plane1;
    }
    BuildTileCache(*m, s);
    const int x0 = (c.tile & 15) * 8, y0 = (c.tile & 240) / 2;
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col)
            ASSERT_EQ(s.Pat[c.picture].Point(x0 + col, y0 + r), col == c.column ? c.colour : c.others)
                << "row " << r << " column " << col;
}

// Byte 0x80 lights the leftmost pixel, so its mirrored cases expect column 7. Byte 0x10 is bit 4,
// which is column 7 - 4 = 3. Where all columns agree, column 0 stands for them all. The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tiles, TileCacheCase,
    ::testing::Values(TileCase{"ZeroTileIsWhite", 0, 0, 0x00, 0x00, 0, 0, kWhite, kWhite},
                      TileCase{"ZeroTileMaskIsBlack", 0, 0, 0x00, 0x00, 4, 0, kBlack, kBlack},
                      TileCase{"PlaneZeroIsLightGrey", 0, 3, 0xFF, 0x00, 0, 0, kLight, kLight},
                      TileCase{"PlaneZeroMaskIsWhite", 0, 3, 0xFF, 0x00, 4, 0, kWhite, kWhite},
                      TileCase{"PlaneOneIsDarkGrey", 1, 17, 0x00, 0xFF, 1, 0, kDark, kDark},
                      TileCase{"BothPlanesAreBlack", 1, 17, 0xFF, 0xFF, 3, 0, kBlack, kBlack},
                      TileCase{"LeftPixelNormal", 0, 5, 0x80, 0x00, 0, 0, kLight, kWhite},
                      TileCase{"LeftPixelMirrored", 0, 5, 0x80, 0x00, 2, 7, kLight, kWhite},
                      TileCase{"LeftPixelMirroredMask", 0, 5, 0x80, 0x00, 6, 7, kWhite, kBlack},
                      TileCase{"RightPixelTable1Mirrored", 1, 9, 0x00, 0x01, 3, 0, kDark, kWhite},
                      TileCase{"RightPixelTable1MirroredMask", 1, 9, 0x00, 0x01, 7, 0, kWhite, kBlack},
                      // Tile 255 of table 1 is built from $1FF0-$1FFF and sits at (120, 120).
                      TileCase{"LastTileOfTable1", 1, 255, 0x10, 0x10, 1, 3, kBlack, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumbra
