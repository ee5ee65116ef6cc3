#pragma once
// The About window's star field, without any window: 101 stars fly outward from a centre that follows the
// pointer, growing as they go. Everything is in twips, the window's own scale.
#include <array>
#include <cstdint>
#include <functional>

namespace lumbra {

// A source of random numbers uniform in [0, 1).
using UnitRandom = std::function<double()>;
// The window's source: a Mersenne Twister seeded from the clock.
UnitRandom ClockSeededRandom();
// A fixed sequence for a given seed (tests).
UnitRandom SeededRandom(uint32_t seed);

// One circle of a tick: erased (painted in the background colour) or drawn (outline and fill).
struct StarCircle {
    double x, y, radius;
    bool erase;
};

class StarField {
public:
    static constexpr int kStars = 101;

    // Centre in the middle of a width x height window, every star at a random whole position with size 0.
    void Load(double width, double height, const UnitRandom& rnd);
    // The pointer's position becomes the centre.
    void MouseMove(double x, double y);
    // One timer tick for every star in turn: erase, grow, step away from the centre, re-place when it has
    // left the window or grown past 30, draw. width and height are the window's size now.
    void Tick(double width, double height, const UnitRandom& rnd, const std::function<void(const StarCircle&)>& paint);

    std::array<double, kStars> StarX{}, StarY{}, StarSize{};
    double CenterX = 0, CenterY = 0;
    double StarSpread = 0.025;

    // How often a star that left the window is drawn again at most when its new place lies on the centre's
    // row or column. Without a bound a window one twip wide (every draw gives 0) with the centre at 0 would
    // never finish a tick; after the last try the star keeps that place.
    static constexpr int kMaxPlacementTries = 64;

private:
    void PlaceAnew(int i, double width, double height, const UnitRandom& rnd);
};

}  // namespace lumbra
