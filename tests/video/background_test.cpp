// The background renderer: which name table and pattern table, incremental redraws, dirty marks, and
// the background-off path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "render_fixture.h"
#include "video/background.h"

namespace lumbra {
namespace {

using Background = test::RenderFixture;

// One PpuCtrl value with what it must select: bits 0 and 1 give the name table, base = $2000 +
// $400 * (ctrl & 3), and bit 4 gives the background pattern table. For 0x13 that is $2C00 and
// table 1.
struct TableCase {
    uint8_t ctrl;
    int base, table;
};

class BackgroundTables : public Background, public ::testing::WithParamInterface<TableCase> {};

TEST_P(BackgroundTables, FullRedrawShowsTheChosenNameTableAndPatternTable) {
    const TableCase& c = GetParam();
    for (int k = 0; k < 4; ++k) FillNameTable(0x2000 + 0x400 * k, 100 + k);
    m->PpuCtrl = c.ctrl;
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);

    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 32; ++column) {
            const int n = m->PpuMem[c.base + 32 * row + column];
            ASSERT_TRUE(CellShows(column, row, n, c.table)) << column << "," << row;
            ASSERT_EQ(s.DrawnTiles[32 * row + column], n);
        }
    // Marks: exactly the 16 x 15 blocks of the frame.
    for (int bc = 0; bc < 18; ++bc)
        for (int br = 0; br < 18; ++br) ASSERT_EQ(s.DirtyBlocks[bc][br], bc < 16 && br < 15) << bc << "," << br;
    EXPECT_FALSE(s.RedrawAll);
    // Nothing beyond the top-left 256 x 240.
    for (int y = 0; y < 480; ++y)
        for (int x = (y < 240 ? 256 : 0); x < 640; ++x) ASSERT_EQ(s.Pant[0].Point(x, y), s.Pant[0].backColor());
}

INSTANTIATE_TEST_SUITE_P(Ctrl, BackgroundTables,
                         ::testing::Values(TableCase{0x00, 0x2000, 0}, TableCase{0x11, 0x2400, 1},
                                           TableCase{0x02, 0x2800, 0}, TableCase{0x13, 0x2C00, 1},
                                           TableCase{0xEC, 0x2000, 0}),  // other bits play no part
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // and they must be unique, so 0x13 becomes "Ctrl13".
                             char name[16];
                             std::snprintf(name, sizeof name, "Ctrl%02X", static_cast<unsigned>(info.param.ctrl));
                             return std::string(name);
                         });

TEST_F(Background, UnchangedCellsAreNotCopiedAgain) {
    FillNameTable(0x2000, 5);
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    s.Pant[0].Clear();  // any copy now shows against the back colour
    ClearMarks();

    // Attribute bytes, palette memory and the background pattern table alone change nothing.
    for (int a = 0x23C0; a < 0x2400; ++a) m->PpuMem[a] = 0x55;
    for (int a = 0x3F00; a < 0x3F20; ++a) m->PpuMem[a] = 0x21;
    m->PpuCtrl = 0x10;
    DrawBackground(PpuStateOf(*m), s);
    EXPECT_EQ(MarkedBlocks(), 0);
    EXPECT_FALSE(s.RedrawAll);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 32; ++column) ASSERT_TRUE(CellIsBack(column, row));

    // The last cell changes: drawn at (248, 232) from the pattern table now chosen, marking block (15, 14).
    m->PpuMem[0x2000 + 959] = static_cast<Cell>((m->PpuMem[0x2000 + 959] + 1) & 0xFF);
    DrawBackground(PpuStateOf(*m), s);
    EXPECT_TRUE(CellShows(31, 29, m->PpuMem[0x2000 + 959], 1));
    EXPECT_EQ(MarkedBlocks(), 1);
    EXPECT_TRUE(s.DirtyBlocks[15][14]);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 32; ++column)
            if (row != 29 || column != 31) {
                ASSERT_TRUE(CellIsBack(column, row)) << column << "," << row;
            }
}

TEST_F(Background, SwitchingNameTablesRedrawsOnlyTheCellsThatDiffer) {
    FillNameTable(0x2000, 9);
    for (int i = 0; i < 960; ++i) m->PpuMem[0x2400 + i] = m->PpuMem[0x2000 + i];
    const int differing[] = {0, 33, 34, 500, 959};
    for (int i : differing) m->PpuMem[0x2400 + i] = static_cast<Cell>((m->PpuMem[0x2000 + i] + 7) & 0xFF);
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    s.Pant[0].Clear();
    ClearMarks();

    m->PpuCtrl = 0x01;
    DrawBackground(PpuStateOf(*m), s);
    bool wantMarks[18][18] = {};
    for (int i = 0; i < 960; ++i) {
        const int column = i % 32, row = i / 32;
        const bool differs = std::find(std::begin(differing), std::end(differing), i) != std::end(differing);
        if (differs) {
            ASSERT_TRUE(CellShows(column, row, m->PpuMem[0x2400 + i], 0)) << i;
            wantMarks[column / 2][row / 2] = true;
        } else {
            ASSERT_TRUE(CellIsBack(column, row)) << i;
        }
    }
    for (int bc = 0; bc < 18; ++bc)
        for (int br = 0; br < 18; ++br) ASSERT_EQ(s.DirtyBlocks[bc][br], wantMarks[bc][br]) << bc << "," << br;
}

TEST_F(Background, OffClearsBothWholePicturesEveryFrameThenOnRedrawsAll) {
    FillNameTable(0x2000, 3);
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    ClearMarks();
    const auto drawn = s.DrawnTiles;

    m->PpuMask = 0x10;  // sprites on, background off
    for (int frame = 0; frame < 2; ++frame) {
        s.Pant[0].SetPoint(639, 479, 0xFF010203u);
        s.Pant[1].SetPoint(600, 400, 0xFF010203u);
        s.Pant[1].SetPoint(0, 0, 0xFF010203u);
        s.RedrawAll = false;
        DrawBackground(PpuStateOf(*m), s);
        EXPECT_TRUE(s.RedrawAll);
        for (int i = 0; i < 2; ++i)
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) ASSERT_EQ(s.Pant[i].Point(x, y), s.Pant[i].backColor()) << i;
        EXPECT_EQ(s.DrawnTiles, drawn);
        EXPECT_EQ(MarkedBlocks(), 0);
    }

    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    EXPECT_EQ(MarkedBlocks(), 16 * 15);
    for (int i = 0; i < 960; ++i) ASSERT_TRUE(CellShows(i % 32, i / 32, m->PpuMem[0x2000 + i], 0)) << i;
}

TEST_F(Background, CellsBeyondAByteNameTheirLowByte) {
    m->PpuMem[0x2000] = 0x1A7;  // tile $A7, taken from (56, 80)
    m->PpuMem[0x2001] = -1;     // tile $FF
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    EXPECT_TRUE(SameArea(s.Pant[0], 0, 0, s.Pat[0], 56, 80));
    EXPECT_TRUE(CellShows(1, 0, 0xFF, 0));
    EXPECT_EQ(s.DrawnTiles[0], 0xA7);
    EXPECT_EQ(s.DrawnTiles[1], 0xFF);

    ClearMarks();
    m->PpuMem[0x2000] = 0xA7;  // the same tile: nothing to draw
    DrawBackground(PpuStateOf(*m), s);
    EXPECT_EQ(MarkedBlocks(), 0);
}

// Every cell is a fixed-size copy only because the pictures are made large enough; a smaller drawing picture
// takes the clipped copy instead: the same pixels where it has room, no write beyond it.
TEST_F(Background, ASmallerDrawingPictureGetsTheClippedPartOfEachCell) {
    FillNameTable(0x2000, 5);
    m->PpuMask = 8;
    DrawBackground(PpuStateOf(*m), s);
    const Surface whole = s.Pant[0];

    s.Pant[0] = Surface(100, 61, whole.backColor());  // cuts cells in column 12 and row 7
    s.RedrawAll = true;
    DrawBackground(PpuStateOf(*m), s);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(s.Pant[0].Point(x, y), whole.Point(x, y)) << x << "," << y;
    EXPECT_EQ(s.DrawnTiles[32 * 29 + 31], m->PpuMem[0x2000 + 959]);  // cells outside it still count as drawn
}

}  // namespace
}  // namespace lumbra
