// The About window's star field: start, steps away from the centre, re-placement, the order of painting.
#include "desktop/star_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumbra::test {
namespace {

constexpr double kW = 5280, kH = 4095;  // the window's size in twips

// Hands out the given numbers in order; running out is a test failure.
struct Script {
    std::vector<double> values;
    size_t next = 0;
    UnitRandom random() {
        return [this] {
            if (next >= values.size()) {
                ADD_FAILURE() << "more random numbers drawn than scripted";
                return 0.0;
            }
            return values[next++];
        };
    }
};

void NoPaint(const StarCircle&) {}

// Every star resting exactly on the centre: none moves and none draws a random number.
StarField AllOnCentre() {
    StarField f;
    f.CenterX = 2640;
    f.CenterY = 2000;
    f.StarX.fill(2640);
    f.StarY.fill(2000);
    return f;
}

TEST(StarField, LoadPlacesWholePositionsWithSizeZeroAndTheFirstTickBarelyMoves) {
    StarField f;
    f.Load(kW, kH, SeededRandom(7));
    EXPECT_EQ(f.CenterX, kW / 2);
    EXPECT_EQ(f.CenterY, kH / 2);
    EXPECT_EQ(f.StarSpread, 0.025);
    for (int i = 0; i < StarField::kStars; ++i) {
        EXPECT_EQ(f.StarSize[i], 0);
        EXPECT_EQ(f.StarX[i], std::floor(f.StarX[i]));
        EXPECT_TRUE(f.StarX[i] >= 0 && f.StarX[i] < kW && f.StarY[i] >= 0 && f.StarY[i] < kH);
    }
    const StarField before = f;
    f.Tick(kW, kH, SeededRandom(8), NoPaint);
    int moved = 0;
    for (int i = 0; i < StarField::kStars; ++i) {
        if (f.StarSize[i] == 1) continue;  // started at the very edge and left the window
        EXPECT_DOUBLE_EQ(f.StarSize[i], 0.1);
        const double dx = std::floor(std::fabs(before.CenterX - before.StarX[i]) * 0.025);
        const double dy = std::floor(std::fabs(before.CenterY - before.StarY[i]) * 0.025);
        EXPECT_LE(std::fabs(f.StarX[i] - before.StarX[i]), 0.02 * dx + 1e-9) << i;
        EXPECT_LE(std::fabs(f.StarY[i] - before.StarY[i]), 0.02 * dy + 1e-9) << i;
        ++moved;
    }
    EXPECT_GE(moved, 95);
}

TEST(StarField, WithThePointerRestingEveryStarMovesAwayFromIt) {
    StarField f;
    f.Load(kW, kH, SeededRandom(1));
    f.MouseMove(1000, 3000);
    const UnitRandom rnd = SeededRandom(2);
    for (int tick = 0; tick < 60; ++tick) {
        const StarField before = f;
        f.Tick(kW, kH, rnd, NoPaint);
        for (int i = 0; i < StarField::kStars; ++i) {
            if (f.StarSize[i] == 1) continue;  // re-placed in this tick
            const double ax = std::fabs(before.StarX[i] - 1000), bx = std::fabs(f.StarX[i] - 1000);
            const double ay = std::fabs(before.StarY[i] - 3000), by = std::fabs(f.StarY[i] - 3000);
            EXPECT_GE(bx, ax);
            EXPECT_GE(by, ay);
            if (ax >= 40) {
                EXPECT_GT(bx, ax);
            }
            if (ay >= 40) {
                EXPECT_GT(by, ay);
            }
        }
    }
}

TEST(StarField, AStarWithin40TwipsOfTheCentreOnAnAxisDoesNotMoveAlongIt) {
    const struct {
        double offset;
        bool moves;
    } cases[] = {{0, false}, {39.9, false}, {-39.9, false}, {40, true}, {-40, true}, {79.9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        StarField f = AllOnCentre();
        f.StarX[3] = 2640 + c.offset;
        f.StarY[3] = 2000 + 400;
        f.StarSize[3] = 4.9;
        f.Tick(kW, kH, Script{}.random(), NoPaint);
        const double expectedX = c.moves ? 2640 + c.offset + (c.offset > 0 ? 1 : -1) * 5.0 * 0.2 * std::floor(std::fabs(c.offset) * 0.025)
                                         : 2640 + c.offset;
        EXPECT_NEAR(f.StarX[3], expectedX, 1e-9);
        EXPECT_NEAR(f.StarY[3], 2400 + 5.0 * 0.2 * 10, 1e-9);  // d = 10 on the other axis
    }
}

TEST(StarField, AStarPassingSize30IsPlacedAnewWithSize1EvenInsideTheWindow) {
    StarField f = AllOnCentre();
    f.StarSize[5] = 29.95;
    Script s{{0.25, 0.5}};
    f.Tick(kW, kH, s.random(), NoPaint);
    EXPECT_EQ(f.StarSize[5], 1);
    EXPECT_EQ(f.StarX[5], std::floor(0.25 * kW));
    EXPECT_EQ(f.StarY[5], std::floor(0.5 * kH));  // 2047: the centre test is not made here
    EXPECT_EQ(s.next, 2u);
    EXPECT_NEAR(f.StarSize[6], 0.1, 1e-12);
}

TEST(StarField, AStarLeavingTheWindowAvoidsTheCentresRowAndColumnAndPaintsInOrder) {
    StarField f = AllOnCentre();
    f.StarX[0] = kW - 1;
    f.StarSize[0] = 10;
    // First draw: x on the centre's column; second: y on its row; third: a free place.
    Script s{{0.5, 0.1, 0.1, 2000.5 / kH, 0.2, 0.3}};
    std::vector<StarCircle> painted;
    f.Tick(kW, kH, s.random(), [&](const StarCircle& c) { painted.push_back(c); });
    EXPECT_EQ(s.next, 6u);
    EXPECT_EQ(f.StarX[0], std::floor(0.2 * kW));
    EXPECT_EQ(f.StarY[0], std::floor(0.3 * kH));
    EXPECT_EQ(f.StarSize[0], 1);
    ASSERT_EQ(painted.size(), 2u * StarField::kStars);
    // Star 0: erased where it was, with its old size; drawn at its new place.
    EXPECT_TRUE(painted[0].erase);
    EXPECT_EQ(painted[0].x, kW - 1);
    EXPECT_EQ(painted[0].radius, 10);
    EXPECT_FALSE(painted[1].erase);
    EXPECT_EQ(painted[1].x, f.StarX[0]);
    EXPECT_EQ(painted[1].radius, 1);
    for (size_t k = 2; k < painted.size(); ++k) {
        EXPECT_EQ(painted[k].erase, k % 2 == 0);
        EXPECT_EQ(painted[k].x, 2640);
    }
}

TEST(StarField, PlacementOnAWindowWithNoFreeColumnEnds) {
    // A window one twip wide: every draw gives column 0, the centre's column.
    StarField f = AllOnCentre();
    f.CenterX = 0;
    f.StarX.fill(0);
    f.StarY[0] = kH - 1;
    f.StarSize[0] = 3;  // steps down out of the window
    int draws = 0;
    f.Tick(1, kH, [&] { ++draws; return 0.5; }, NoPaint);
    EXPECT_EQ(draws, 2 * StarField::kMaxPlacementTries);
    EXPECT_EQ(f.StarX[0], 0);
    EXPECT_EQ(f.StarSize[0], 1);
}

}  // namespace
}  // namespace lumbra::test
