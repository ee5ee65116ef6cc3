// The sprite renderer: save-under and restore across frames, flips, masks, hiding, the (0, 0) sprite,
// dirty marks and the bounds of every field, against a per-pixel model of what a sprite does.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "render_fixture.h"
#include "video/sprites.h"

namespace lumbra {
namespace {

struct SpriteSpec {
    int index, y, tile, attr, x;
};

class Sprites : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A background whose every pixel differs, so a misplaced save or restore shows.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                s.Pant[0].SetPoint(x, y, 0xFF000000u | (((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFFu));
        background = s.Pant[0];
        for (auto& c : m->SpriteMem) c = 240;  // all hidden
        m->PpuMask = 0x18;
    }
    void Set(const SpriteSpec& p) {
        m->SpriteMem[4 * p.index] = static_cast<Cell>(p.y);
        m->SpriteMem[4 * p.index + 1] = static_cast<Cell>(p.tile);
        m->SpriteMem[4 * p.index + 2] = static_cast<Cell>(p.attr);
        m->SpriteMem[4 * p.index + 3] = static_cast<Cell>(p.x);
    }
    void Hide(int index) { m->SpriteMem[4 * index] = 240; }
    // What one drawn sprite does to a picture, pixel by pixel, from the normal tile pictures only
    // (a flip reads column 7 - c), so the mirrored pictures are checked too.
    void Model(Surface& pic, const SpriteSpec& p, int t) const {
        if ((p.y & 0xFF) >= 240 || (p.attr & 32)) return;
        const int n = p.tile & 0xFF, sx = (n % 16) * 8, sy = (n / 16) * 8;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int from = (p.attr & 64) ? 7 - c : c;
                const Pixel colour = s.Pat[t].Point(sx + from, sy + r);
                const Pixel mask = s.Pat[4 + t].Point(sx + from, sy + r);
                const int x = (p.x & 0xFF) + c, y = (p.y & 0xFF) + r;
                pic.SetPoint(x, y, s.UseMask ? ((pic.Point(x, y) | mask) & colour) : colour);
            }
    }
    static ::testing::AssertionResult Same(const Surface& got, const Surface& want) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (got.Point(x, y) != want.Point(x, y))
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
        return ::testing::AssertionSuccess();
    }
    std::set<std::pair<int, int>> Marks() const {
        std::set<std::pair<int, int>> out;
        for (int c = 0; c < 18; ++c)
            for (int r = 0; r < 18; ++r)
                if (s.DirtyBlocks[c][r]) out.insert({c, r});
        return out;
    }
    Surface background;
};

struct DrawCase {
    const char* name;
    bool useMask;
    uint8_t ctrl;
    int attr;
};

class SpriteDraw : public Sprites, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SpriteDraw, SavesTheAreaMarksItAndDrawsTheTile) {
    const DrawCase& c = GetParam();
    s.UseMask = c.useMask;
    m->PpuCtrl = c.ctrl;
    const SpriteSpec sprite{5, 50, 0x37, c.attr, 40};
    Set(sprite);
    DrawSprites(PpuStateOf(*m), s);

    Surface want = background;
    Model(want, sprite, (c.ctrl >> 3) & 1);
    EXPECT_TRUE(Same(s.Pant[0], want));
    EXPECT_TRUE(s.SpritesShown);
    if (c.attr & 32) {  // neither saved nor drawn
        EXPECT_EQ(s.SavedX[5], 999);
        EXPECT_TRUE(Marks().empty());
        return;
    }
    EXPECT_EQ(s.SavedX[5], 40);
    EXPECT_EQ(s.SavedY[5], 50);
    EXPECT_TRUE(SameArea(s.Sprite, 40, 0, background, 40, 50));  // sprite 5's cell is (40, 0)
    EXPECT_EQ(Marks(), (std::set<std::pair<int, int>>{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, SpriteDraw,
    ::testing::Values(DrawCase{"Plain", false, 0x00, 0x00}, DrawCase{"Masked", true, 0x00, 0x00},
                      DrawCase{"PlainFlipped", false, 0x00, 0x40}, DrawCase{"MaskedFlipped", true, 0x00, 0x40},
                      DrawCase{"MaskedTable1", true, 0x08, 0x00}, DrawCase{"PlainFlippedTable1", false, 0x08, 0x40},
                      DrawCase{"MaskedFlippedTable1", true, 0x08, 0x40},
                      DrawCase{"VerticalFlipBitIgnored", true, 0x00, 0x80},
                      DrawCase{"PaletteBitsIgnored", false, 0x08, 0xC3},
                      DrawCase{"BackgroundPatternBitIgnored", true, 0x10, 0x00},
                      DrawCase{"BehindBackgroundHidden", true, 0x00, 0x20},
                      DrawCase{"BehindBackgroundFlippedHidden", false, 0x08, 0x60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sprites, TransparentTileIsAWhiteSquareWithoutTheMaskAndInvisibleWithIt) {
    for (int a = 0x1000; a < 0x1010; ++a) m->PpuMem[a] = 0;  // tile 0 of table 1: all value 0
    BuildTileCache(*m, s);
    m->PpuCtrl = 0x08;
    Set({0, 30, 0, 0, 30});
    s.UseMask = true;
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_TRUE(Same(s.Pant[0], background));

    s.UseMask = false;
    DrawSprites(PpuStateOf(*m), s);
    Surface want = background;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) want.SetPoint(30 + c, 30 + r, 0xFFFFFFFFu);
    EXPECT_TRUE(Same(s.Pant[0], want));
}

TEST_F(Sprites, YFrom240UpHidesWithoutSaveOrMark) {
    for (int y : {240, 241, 255, 0x1F0, -16}) {  // the last two are 240 in their low byte
        Set({7, y, 3, 0, 20});
        DrawSprites(PpuStateOf(*m), s);
        EXPECT_TRUE(Same(s.Pant[0], background)) << y;
        EXPECT_EQ(s.SavedX[7], 999) << y;
        EXPECT_TRUE(Marks().empty()) << y;
    }
}

TEST_F(Sprites, OverlappingSpritesRestoreCleanlyOnTheNextFrame) {
    s.UseMask = true;
    const SpriteSpec a{0, 20, 0x11, 0x00, 20}, b{1, 22, 0x22, 0x40, 24}, c{2, 25, 0x33, 0x00, 21};
    Set(a);
    Set(b);
    Set(c);
    DrawSprites(PpuStateOf(*m), s);
    Surface want = background;
    for (const SpriteSpec& p : {a, b, c}) Model(want, p, 0);  // ascending: the higher one covers
    ASSERT_TRUE(Same(s.Pant[0], want));

    // Next frame: two move away, one is hidden. Every old area comes back exactly as it was.
    for (auto& column : s.DirtyBlocks)
        for (bool& f : column) f = false;
    const SpriteSpec a2{0, 100, 0x11, 0x00, 100}, b2{1, 100, 0x22, 0x40, 104};
    Set(a2);
    Set(b2);
    Hide(2);
    DrawSprites(PpuStateOf(*m), s);
    want = background;
    Model(want, a2, 0);
    Model(want, b2, 0);
    EXPECT_TRUE(Same(s.Pant[0], want));
    EXPECT_EQ(s.SavedX[2], 999);
    // The restores mark the old areas, the draws the new ones.
    EXPECT_EQ(Marks(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {6, 6}, {7, 6}, {6, 7}, {7, 7}}));

    // A third frame with nothing moved draws the same picture again.
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_TRUE(Same(s.Pant[0], want));
}

TEST_F(Sprites, SpriteAtOriginIsDrawnButNeverSavedOrRestored) {
    const SpriteSpec origin{3, 0, 0x44, 0x00, 0};
    Set(origin);
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_EQ(s.SavedX[3], 999);
    Surface want = background;
    Model(want, origin, 0);
    EXPECT_TRUE(Same(s.Pant[0], want));

    const SpriteSpec moved{3, 50, 0x44, 0x00, 50};
    Set(moved);
    DrawSprites(PpuStateOf(*m), s);
    Model(want, moved, 0);  // the pixels at (0, 0) stay
    EXPECT_TRUE(Same(s.Pant[0], want));
}

TEST_F(Sprites, SwitchingSpritesOffRestoresOnceThenCopiesNothing) {
    Set({0, 60, 1, 0, 60});
    Set({9, 70, 2, 0, 90});
    Set({63, 200, 3, 0x40, 230});
    DrawSprites(PpuStateOf(*m), s);
    // Each sprite's save-under cell: sprite 9 at (8, 8), sprite 63 at (56, 56).
    EXPECT_TRUE(SameArea(s.Sprite, 0, 0, background, 60, 60));
    EXPECT_TRUE(SameArea(s.Sprite, 8, 8, background, 90, 70));
    EXPECT_TRUE(SameArea(s.Sprite, 56, 56, background, 230, 200));

    m->PpuMask = 0x08;
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_TRUE(Same(s.Pant[0], background));
    EXPECT_FALSE(s.SpritesShown);
    for (int16_t x : s.SavedX) EXPECT_EQ(x, 999);

    s.Sprite.Clear();  // a restore now would paint black
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_TRUE(Same(s.Pant[0], background));
}

TEST_F(Sprites, ClearedStoreRestoresBlackSquares) {
    // What the Reset command leaves: the store cleared and every sprite hidden, the saved places kept.
    Set({4, 80, 5, 0, 120});
    DrawSprites(PpuStateOf(*m), s);
    s.Sprite.Clear();
    for (auto& c : m->SpriteMem) c = 240;
    DrawSprites(PpuStateOf(*m), s);
    Surface want = background;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) want.SetPoint(120 + c, 80 + r, 0xFF000000u);
    EXPECT_TRUE(Same(s.Pant[0], want));
}

struct MarkCase {
    int x, y;
    std::set<std::pair<int, int>> blocks;
};

TEST_F(Sprites, MarksTheFourBlocksAroundTheCorner) {
    const MarkCase cases[] = {
        {250, 100, {{15, 6}, {16, 6}, {15, 7}, {16, 7}}},
        {255, 239, {{15, 14}, {16, 14}, {15, 15}, {16, 15}}},
        {1, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {16, 31, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
    };
    for (const MarkCase& c : cases) {
        for (auto& column : s.DirtyBlocks)
            for (bool& f : column) f = false;
        s.SpritesShown = false;  // nothing to restore
        Set({0, c.y, 9, 0, c.x});
        DrawSprites(PpuStateOf(*m), s);
        EXPECT_EQ(Marks(), c.blocks) << c.x << "," << c.y;
    }
}

// Cells hold 16 bits; only the low byte of each field is used, so positions, tiles and attributes
// always stay inside the pictures and the mark grid.
TEST_F(Sprites, FieldsAreTheLowByteOfTheirCells) {
    Set({0, 0x164, 0x137, 0x140, 0x1FA});
    DrawSprites(PpuStateOf(*m), s);
    Surface want = background;
    Model(want, {0, 100, 0x37, 0x40, 250}, 0);
    EXPECT_TRUE(Same(s.Pant[0], want));
    EXPECT_EQ(s.SavedX[0], 250);
    EXPECT_EQ(s.SavedY[0], 100);
}

TEST_F(Sprites, SavedPlacesOutsideThePictureStayInBounds) {
    // Saved places come from sprite bytes; should the owner put others there, the restore clips its copy
    // and skips marks outside the 18 x 18 grid.
    s.SpritesShown = true;
    s.SavedX[0] = 998;
    s.SavedY[0] = 998;
    s.SavedX[1] = -100;
    s.SavedY[1] = -100;
    s.SavedX[2] = 285;  // marks column 17 only
    s.SavedY[2] = 10;
    DrawSprites(PpuStateOf(*m), s);
    EXPECT_EQ(Marks(), (std::set<std::pair<int, int>>{{17, 0}, {17, 1}}));
}

}  // namespace
}  // namespace lumbra
