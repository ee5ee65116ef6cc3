// Software pictures and the block copies: colours, points, the three raster operations, clipping at
// every edge, and scaling at 1:1, 2:1 and other ratios, each against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "video/surface.h"

namespace lumbra {
namespace {

// A picture colour holds red in its low byte and a Pixel holds it in bits 16 to 23, so the outer
// bytes swap and the top byte becomes FF. The greys read the same either way round and cannot show
// a missing swap. The last three values can: 0x123456 has red 56, green 34 and blue 12, giving
// 0xFF563412.
TEST(ColorFromBgr, PutsTheHighByteInBlue) {
    EXPECT_EQ(ColorFromBgr(0x404040), 0xFF404040u);
    EXPECT_EQ(ColorFromBgr(0x808080), 0xFF808080u);
    EXPECT_EQ(ColorFromBgr(0x000000), 0xFF000000u);
    EXPECT_EQ(ColorFromBgr(0xFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(ColorFromBgr(0x0000FF), 0xFFFF0000u);  // &HFF is red
    EXPECT_EQ(ColorFromBgr(0xFF0000), 0xFF0000FFu);  // &HFF0000 is blue
    EXPECT_EQ(ColorFromBgr(0x123456), 0xFF563412u);
}

// The constructor's colour does three jobs checked here: it fills the new picture, it is what
// Point gives outside the edges, and it is what Clear brings back.
TEST(Surface, PointsClearAndOutsidePoints) {
    Surface s(5, 4, 0xFF112233u);
    EXPECT_EQ(s.width(), 5);
    EXPECT_EQ(s.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(s.Point(x, y), 0xFF112233u);
    s.SetPoint(4, 3, 0xFFABCDEFu);
    EXPECT_EQ(s.row(3)[4], 0xFFABCDEFu);
    // The points one step past each edge catch an off-by-one bound. The INT_MIN, INT_MAX pair
    // catches a check made after an index has been computed, where the arithmetic would overflow.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {INT_MIN, INT_MAX}}) {
        s.SetPoint(x, y, 0xFF000000u);  // ignored
        EXPECT_EQ(s.Point(x, y), 0xFF112233u);
    }
    s.Clear();
    EXPECT_EQ(s.Point(4, 3), 0xFF112233u);
}

// Pictures whose every pixel is different, so a misplaced copy shows.
Surface Numbered(int w, int h, uint32_t salt) {
    Surface s(w, h, 0xFF000000u);
    // The largest picture used is 48 x 40. There x * 977 stays below 131071 and the sum below
    // 2^24, so no two points share a value and forcing the top byte to FF loses no difference. XOR
    // with the salted constant keeps values distinct while giving source and destination different
    // contents.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.SetPoint(x, y, 0xFF000000u | ((salt * 2654435761u) ^ (x * 977u + y * 131071u)));
    return s;
}

// With FF in the top byte of both operands, OR and AND leave it FF, so no operation changes the
// opacity of these pictures.
Pixel Apply(Rop rop, Pixel d, Pixel s) {
    switch (rop) {
        case Rop::SrcCopy: return s;
        case Rop::SrcPaint: return d | s;
        case Rop::SrcAnd: return d & s;
    }
    return d;
}

// The reference: every destination pixel of the rectangle that lies inside the destination and maps to a
// source pixel inside the source picture, one at a time.
Surface Reference(const Surface& dst0, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                  Rop rop) {
    Surface out = dst0;
    // The 64-bit counters make the sums and products below 64-bit too, so no corner or scaled
    // offset can overflow an int.
    for (int64_t j = 0; j < h; ++j)
        for (int64_t i = 0; i < w; ++i) {
            const int64_t dx = x + i, dy = y + j;
            // The product comes before the division, which rounds down because i is not negative.
            // For w = 32 and sw = 16, columns 2 and 3 both give 1. The offset sx is added
            // afterwards, so a negative sx moves the result without changing the rounding.
            const int64_t px = sx + i * sw / w, py = sy + j * sh / h;
            if (dx < 0 || dy < 0 || dx >= out.width() || dy >= out.height()) continue;
            if (px < 0 || py < 0 || px >= src.width() || py >= src.height()) continue;
            out.SetPoint(int(dx), int(dy), Apply(rop, out.Point(int(dx), int(dy)), src.Point(int(px), int(py))));
        }
    return out;
}

// A failed ASSERT leaves only this helper, so one wrong case reports its first bad pixel and the
// caller's loop goes on to the next case.
void ExpectSame(const Surface& got, const Surface& want, const std::string& what) {
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.Point(x, y), want.Point(x, y)) << what << " at " << x << "," << y;
}

struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

const BlitCase kBlitCases[] = {
    {"Inside", 3, 4, 8, 8, 2, 1},
    {"TileAtTheFarEdges", 8, 8, 8, 8, 4, 2},  // the last corner a whole 8 x 8 block fits at in both
    {"TileOnePastTheFarEdges", 9, 8, 8, 8, 4, 3},
    {"DestinationLeftTop", -3, -5, 8, 8, 0, 0},
    {"DestinationRightBottom", 12, 13, 8, 8, 1, 1},
    {"SourceLeftTop", 2, 2, 8, 8, -3, -2},
    {"SourceRightBottom", 0, 0, 8, 8, 9, 7},
    {"BothEdges", -2, 10, 8, 8, -4, 6},
    {"WholeSource", 0, 0, 12, 10, 0, 0},
    {"LargerThanBoth", -5, -5, 40, 40, -7, -3},
    {"OutsideDestination", 16, 0, 8, 8, 0, 0},
    {"OutsideSource", 0, 0, 8, 8, 12, 0},
    {"Empty", 0, 0, 0, 8, 0, 0},
    {"NegativeSize", 5, 5, -4, -4, 0, 0},
    {"ExtremeCorners", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN},
    {"ExtremeSource", 0, 0, 8, 8, INT_MIN, INT_MAX},
};

TEST(BitBlt, EveryRopClippedAtEveryEdge) {
    const Surface src = Numbered(12, 10, 1);
    for (Rop rop : {Rop::SrcCopy, Rop::SrcPaint, Rop::SrcAnd}) {
        for (const BlitCase& c : kBlitCases) {
            // The name prefix picks this branch, so a new case with huge sizes needs it too, or
            // Reference would loop over the whole size.
            if (std::string(c.name).rfind("Extreme", 0) == 0) {
                // The reference cannot walk INT_MAX pixels; it only has to stay inside and copy nothing here.
                Surface dst = Numbered(16, 16, 2);
                const Surface before = dst;
                BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, rop);
                ExpectSame(dst, before, c.name);
                continue;
            }
            Surface dst = Numbered(16, 16, 2);
            const Surface want = Reference(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, c.w, c.h, rop);
            BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, rop);
            ExpectSame(dst, want, std::string(c.name) + " rop " + std::to_string(int(rop)));
        }
    }
}

TEST(BitBlt, MaskedPairMakesValueZeroTransparent) {
    // OR with the mask (white = opaque), then AND with the colour (white = transparent).
    const Pixel white = 0xFFFFFFFFu, black = 0xFF000000u, grey = 0xFFC0C0C0u, back = 0xFF123456u;
    Surface colour(2, 1, white), mask(2, 1, black), dst(2, 1, back);
    colour.SetPoint(1, 0, grey);
    mask.SetPoint(1, 0, white);
    // The OR leaves 0xFF123456 under the black mask pixel and makes the other one all ones. The
    // AND with white then keeps the first, and the AND with grey turns the second into grey. The
    // order matters, since the AND needs all ones where the picture is opaque.
    BitBlt(dst, 0, 0, 2, 1, mask, 0, 0, Rop::SrcPaint);
    BitBlt(dst, 0, 0, 2, 1, colour, 0, 0, Rop::SrcAnd);
    EXPECT_EQ(dst.Point(0, 0), back);
    EXPECT_EQ(dst.Point(1, 0), grey);
}

struct StretchCase {
    const char* name;
    int x, y, w, h, sx, sy, sw, sh;
};

TEST(StretchBlt, OneToOneTwoToOneAndOtherRatios) {
    // The destination is 48 x 40 and the source 20 x 18. The Double cases also cover a ratio of
    // two on one axis alone, and the clipped ones start at odd offsets such as -5, where the first
    // visible column is the second half of a pair.
    const StretchCase cases[] = {
        {"OneToOne", 3, 2, 10, 9, 1, 0, 10, 9},
        {"Double", 4, 6, 32, 32, 2, 3, 16, 16},
        {"DoubleClippedByDestination", 30, 20, 32, 32, 0, 0, 16, 16},
        {"DoubleClippedByDestinationLeft", -5, -3, 32, 32, 0, 0, 16, 16},
        {"DoubleSourceOutsideRight", 0, 0, 32, 32, 10, 12, 16, 16},
        {"DoubleSourceOutsideLeft", 0, 0, 32, 32, -3, -5, 16, 16},
        {"DoubleHalfPairAtTheRight", 13, 1, 40, 20, 1, 1, 20, 10},  // 35 columns left: a pixel after the pairs
        {"DoubleWideOnly", 0, 2, 40, 10, 0, 0, 20, 10},
        {"DoubleTallOnly", 1, 0, 15, 36, 2, 0, 15, 18},
        {"Triple", 1, 1, 30, 21, 0, 0, 10, 7},
        {"Halve", 0, 0, 8, 8, 0, 0, 16, 16},
        {"Uneven", 2, 3, 25, 13, 1, 2, 7, 9},
        {"UnevenSourceOutside", -4, 0, 50, 40, -6, 15, 20, 10},
        {"Empty", 0, 0, 0, 10, 0, 0, 5, 5},
        {"Mirrored", 10, 10, -10, 10, 0, 0, 5, 5},
    };
    const Surface src = Numbered(20, 18, 3);
    for (Rop rop : {Rop::SrcCopy, Rop::SrcPaint, Rop::SrcAnd}) {
        for (const StretchCase& c : cases) {
            Surface dst = Numbered(48, 40, 4);
            const Surface want = c.w > 0 && c.h > 0
                                     ? Reference(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, c.sw, c.sh, rop)
                                     : dst;  // empty and mirrored sizes copy nothing
            StretchBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, c.sw, c.sh, rop);
            ExpectSame(dst, want, std::string(c.name) + " rop " + std::to_string(int(rop)));
        }
    }
}

TEST(StretchBlt, DoubleMakesEachSourcePixelATwoByTwoSquare) {
    const Surface src = Numbered(16, 16, 5);
    Surface dst(64, 64, 0xFF000000u);
    StretchBlt(dst, 32, 32, 32, 32, src, 0, 0, 16, 16, Rop::SrcCopy);
    // Checks doubling without Reference, so a mistake shared with it would still show. k % 2 picks
    // the column in the square and k / 2 the row.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(dst.Point(32 + 2 * x + k % 2, 32 + 2 * y + k / 2), src.Point(x, y));
    EXPECT_EQ(dst.Point(31, 31), 0xFF000000u);
}

}  // namespace
}  // namespace lumbra
