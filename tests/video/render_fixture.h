#pragma once
// A machine with random pattern tables decoded into the tile cache, for the renderer tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fresh_machine.h"
#include "video/tile_cache.h"

namespace lumbra::test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m = MakeMachine();
        uint32_t seed = 777;
        for (int a = 0; a < 0x2000; ++a) m->PpuMem[a] = static_cast<Cell>(Next(seed) & 0xFF);
        BuildTileCache(*m, s);
    }
    static uint32_t Next(uint32_t& seed) {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    }
    // Fills the 960 tile numbers of the name table at base with numbers from the seed.
    void FillNameTable(int base, uint32_t seed) {
        for (int i = 0; i < 960; ++i) m->PpuMem[base + i] = static_cast<Cell>(Next(seed) & 0xFF);
    }
    // Does the 8 x 8 area of picture `dst` at (x, y) show pixel for pixel the area of `src` at (sx, sy)?
    static ::testing::AssertionResult SameArea(const Surface& dst, int x, int y, const Surface& src, int sx, int sy) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (dst.Point(x + c, y + r) != src.Point(sx + c, sy + r))
                    return ::testing::AssertionFailure() << "differs at " << x + c << "," << y + r;
        return ::testing::AssertionSuccess();
    }
    // Is the 8 x 8 cell (column, row) of the drawing picture tile n of pattern table t?
    ::testing::AssertionResult CellShows(int column, int row, int n, int t) const {
        return SameArea(s.Pant[0], 8 * column, 8 * row, s.Pat[t], (n % 16) * 8, (n / 16) * 8);
    }
    ::testing::AssertionResult CellIsBack(int column, int row) const {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (s.Pant[0].Point(8 * column + c, 8 * row + r) != s.Pant[0].backColor())
                    return ::testing::AssertionFailure() << "drawn at " << 8 * column + c << "," << 8 * row + r;
        return ::testing::AssertionSuccess();
    }
    int MarkedBlocks() const {
        int n = 0;
        for (auto& column : s.DirtyBlocks)
            for (bool b : column) n += b;
        return n;
    }
    void ClearMarks() {
        for (auto& column : s.DirtyBlocks)
            for (bool& b : column) b = false;
    }

    std::unique_ptr<Machine> m;
    Screens s;
};

}  // namespace lumbra::test
