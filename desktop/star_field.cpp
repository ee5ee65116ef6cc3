// The About window's star field.
#include "desktop/star_field.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace lumbra {

UnitRandom SeededRandom(uint32_t seed) {
    auto gen = std::make_shared<std::mt19937>(seed);
    // 32 random bits over 2^32: never 1.0 (std::generate_canonical may round up to it).
    return [gen] { return static_cast<double>((*gen)()) / 4294967296.0; };
}

UnitRandom ClockSeededRandom() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return SeededRandom(static_cast<uint32_t>(now ^ (now >> 32)));
}

namespace {
// The whole part of a random number from [0, 1) times the extent.
double RandomWhole(const UnitRandom& rnd, double extent) { return std::floor(rnd() * extent); }

// A star moves away from the centre by size x 0.2 x d, d the whole part of its distance x the spread: a star
// closer than 1 / spread (40 twips) on an axis does not move along it.
double Step(double position, double center, double size, double spread) {
    const double d = std::floor(std::fabs(center - position) * spread);
    return position > center ? position + size * 0.2 * d : position - size * 0.2 * d;
}
}  // namespace

void StarField::Load(double width, double height, const UnitRandom& rnd) {
    CenterX = width / 2;
    CenterY = height / 2;
    for (int i = 0; i < kStars; ++i) {
        StarX[i] = RandomWhole(rnd, width);
        StarY[i] = RandomWhole(rnd, height);
        StarSize[i] = 0;
    }
    StarSpread = 0.025;
}

void StarField::MouseMove(double x, double y) {
    CenterX = x;
    CenterY = y;
}

void StarField::PlaceAnew(int i, double width, double height, const UnitRandom& rnd) {
    // Not on the centre's row or column, where it would never move along that axis.
    for (int tries = 0; tries < kMaxPlacementTries; ++tries) {
        StarX[i] = RandomWhole(rnd, width);
        StarY[i] = RandomWhole(rnd, height);
        if (StarX[i] != CenterX && StarY[i] != CenterY) break;
    }
}

void StarField::Tick(double width, double height, const UnitRandom& rnd,
                     const std::function<void(const StarCircle&)>& paint) {
    for (int i = 0; i < kStars; ++i) {
        paint({StarX[i], StarY[i], StarSize[i], true});
        StarSize[i] += 0.1;
        StarX[i] = Step(StarX[i], CenterX, StarSize[i], StarSpread);
        StarY[i] = Step(StarY[i], CenterY, StarSize[i], StarSpread);
        if (StarX[i] > width || StarX[i] < 0 || StarY[i] > height || StarY[i] < 0) {
            PlaceAnew(i, width, height, rnd);
            StarSize[i] = 1;
        }
        if (StarSize[i] > 30) {
            StarSize[i] = 1;
            StarX[i] = RandomWhole(rnd, width);
            StarY[i] = RandomWhole(rnd, height);
        }
        paint({StarX[i], StarY[i], StarSize[i], false});
    }
}

}  // namespace lumbra
