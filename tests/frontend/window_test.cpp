// The main window's start-up, keyboard, display modes, presentation and the Open command.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "demo_cartridge.h"
#include "emu_fixture.h"

namespace lumbra::test {
namespace {

// Drives an Emu through a recording toolkit and checks what reaches the window, the pictures and
// the machine. Most tests call Boot, with settings text or without, then set keys, pixels or block
// marks and call Present or a menu command. Tests that need a running game act from the observer's
// frame callback, because the open command runs the cartridge before it returns. Pant[0] is the
// drawing picture and Pant[1] the display picture; DirtyBlocks holds the marks that say which
// blocks Present has to bring over or repaint.
TEST(CyclesSetting, WholeNumbersAreClampedAndAnythingElseGives115) {
    // Whole numbers are pulled into 80 to 115, so "-5" gives 80 and "200" gives 115. "9O" ends in
    // the letter O and "100.5" is not whole: both give 115, not the number they begin with.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"50", 80}, {"60", 80}, {"80", 80}, {"100", 100}, {"115", 115}, {"130", 115}, {"200", 115},
                 {"99999999999", 115}, {"-5", 80}, {"", 115}, {"abc", 115}, {"9O", 115}, {"100.5", 115}};
    for (const auto& c : cases) EXPECT_EQ(CyclesFromSetting(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(EmuTest, LoadReadsTheStartUpFlagsExactlyAndPreparesTheMenus) {
    Boot("[Options]\r\nDoubble Buffer=uses\r\nUse Mask=Uses\r\nDirty Retangle=Uses\r\nCPU Cycles=100\r\n"
         "Frameskip=3\r\n");
    EXPECT_FALSE(emu->DoubleBuffer());  // the comparison is case-sensitive
    EXPECT_TRUE(emu->screens().UseMask);
    EXPECT_TRUE(emu->DirtyRect());
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);
    EXPECT_EQ(tk.panels[2], "3");
    EXPECT_EQ(emu->flags().FrameSkip, 3);
    EXPECT_EQ(tk.panels[1], "Frameskip :");
    EXPECT_EQ(tk.panels[3], "Lumbra 32 Beta - Public Version");
    for (MenuItem item : {MenuItem::Start, MenuItem::Pause, MenuItem::Reset}) EXPECT_FALSE(tk.menuEnabled[item]);
    EXPECT_FALSE(emu->cart().RomLoaded);
    EXPECT_EQ(OpcodeTable()[0xA9].Cycles, 3);
    EXPECT_TRUE(tk.messages.empty());
}

TEST_F(EmuTest, LoadWithoutSettingsFileTurnsEverythingOff) {
    Boot();
    EXPECT_FALSE(emu->DoubleBuffer());
    EXPECT_FALSE(emu->screens().UseMask);
    EXPECT_FALSE(emu->DirtyRect());
    EXPECT_EQ(emu->flags().CyclesPerLine, 115);
    // Without the setting the panel stays blank; it does not show "0".
    EXPECT_EQ(tk.panels[2], "");
    EXPECT_FALSE(m().ResetUsesVector);
    // Without double buffering the drawing picture itself is on view and the display picture is
    // hidden. ConfigurarVideoPlacesThePicturesBySize checks the opposite pair.
    EXPECT_TRUE(tk.visibleFlags[0]);
    EXPECT_FALSE(tk.visibleFlags[1]);
}

TEST_F(EmuTest, PadKeysFollowTheKeyMapAndIgnoreModifiers) {
    Boot();
    emu->KeyDown('Z', false, false, false);
    emu->KeyDown(kKeyRight, false, false, false);
    // Each pad button is one bit: Z is bit 0 and Right is bit 7, so both held give 0x01 | 0x80 =
    // 0x81.
    EXPECT_EQ(m().PadState, 0x81);
    emu->KeyUp('Z', false, false, false);
    EXPECT_EQ(m().PadState, 0x80);
    emu->KeyDown('X', true, false, false);  // with Shift: nothing
    EXPECT_EQ(m().PadState, 0x80);
    emu->KeyUp(kKeyRight, false, true, false);  // released with Ctrl: stays pressed
    EXPECT_EQ(m().PadState, 0x80);
    // Codes outside the key map change nothing, and 300 and -1 lie outside a byte as well, so a
    // key code cannot be taken as a table index without a range check.
    for (int key : {13, 32, int('Q'), 0, 300, -1}) emu->KeyDown(key, false, false, false);
    EXPECT_EQ(m().PadState, 0x80);
    const struct {
        int key;
        int bit;
    } map[] = {{'Z', 0}, {'X', 1}, {'A', 2}, {'S', 3}, {kKeyUp, 4}, {kKeyDown, 5}, {kKeyLeft, 6}, {kKeyRight, 7}};
    // Right is still held from the steps above. The loop compares the whole pad state with a
    // single bit, so it has to start from zero.
    m().PadState = 0;
    for (const auto& k : map) {
        emu->KeyDown(k.key, false, false, false);
        EXPECT_EQ(m().PadState, 1 << k.bit) << k.key;
        // Released before the next key goes down, or the next comparison would see two bits.
        emu->KeyUp(k.key, false, false, false);
    }
}

TEST_F(EmuTest, PlusAndMinusChangeFrameSkipWithinZeroToFour) {
    Boot();
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        emu->KeyPress('+');
        shown.push_back(tk.panels[2]);
    }
    // The fifth press is already at the limit and shows "4" again.
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "4"}));
    EXPECT_EQ(emu->flags().FrameSkip, 4);
    // Six presses from 4 are two more than it takes to reach 0, so the lower limit is tested too.
    for (int i = 0; i < 6; ++i) emu->KeyPress('-');
    EXPECT_EQ(emu->flags().FrameSkip, 0);
    EXPECT_EQ(tk.panels[2], "0");
    emu->KeyPress('x');
    EXPECT_EQ(emu->flags().FrameSkip, 0);
}

TEST_F(EmuTest, ConfigureDisplayPlacesThePicturesBySize) {
    const struct {
        const char* text;
        PicturePlace place;
    } cases[] = {{"256x240", {140, 35, 256, 240}}, {"256x256", {140, 35, 256, 256}},
                 {"320x200", {140, 35, 320, 200}}, {"512x480", {140, 35, 512, 480}},
                 {"640x480", {110, 35, 640, 480}}, {"512X480", {110, 35, 640, 480}}};
    Boot("[Options]\r\nDoubble Buffer=Uses\r\n");
    for (const auto& c : cases) {
        home.WriteText("lumbra32.ini", std::string("[Options]\r\nResolution=") + c.text + "\r\n");
        emu->screens().RedrawAll = false;
        emu->screens().Pant[0].SetPoint(3, 3, 0xFF123456u);
        emu->ConfigureDisplay();
        const PicturePlace& p = tk.places[0];
        EXPECT_EQ(std::tie(p.left, p.top, p.width, p.height),
                  std::tie(c.place.left, c.place.top, c.place.width, c.place.height))
            << c.text;  // an unknown text keeps the last place
        EXPECT_TRUE(emu->screens().RedrawAll);
        EXPECT_EQ(emu->screens().Pant[0].Point(3, 3), emu->screens().Pant[0].backColor());
    }
    EXPECT_FALSE(tk.visibleFlags[0]);
    EXPECT_TRUE(tk.visibleFlags[1]);
}

TEST_F(EmuTest, DirtyRectanglesCopyOnlyTheMarkedBlocksDoubled) {
    Boot("[Options]\r\nDoubble Buffer=Uses\r\nDirty Retangle=Uses\r\n");
    Screens& s = emu->screens();
    // Each pixel gets a colour of its own, x in bits 8 to 15 and y in bits 0 to 7, so a block
    // copied from a wrong place is noticed.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) s.Pant[0].SetPoint(x, y, 0xFF000000u | (x << 8) | y);
    const Surface before = s.Pant[1];
    emu->Present("512x480");  // no mark: untouched
    EXPECT_EQ(std::vector<Pixel>(s.Pant[1].data(), s.Pant[1].data() + 640 * 480),
              std::vector<Pixel>(before.data(), before.data() + 640 * 480));

    // The indexes are column, then row, in blocks of 16 pixels. Block (3, 2) starts at (48, 32) in
    // the drawing picture and lands doubled at (96, 64), 32 pixels wide and high.
    s.DirtyBlocks[3][2] = true;
    s.DirtyBlocks[16][3] = true;  // sprites mark column 16; it is never copied
    // With dirty rectangles on, the size text has no influence; a text that names no size still
    // copies the marked block.
    emu->Present("anything");
    // A copied block loses its mark, while a mark in column 16 stays set because no copy takes it.
    EXPECT_FALSE(s.DirtyBlocks[3][2]);
    EXPECT_TRUE(s.DirtyBlocks[16][3]);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 96 && x < 128 && y >= 64 && y < 96;
            // Halving the display position gives the source pixel: (97, 65) comes from (48, 32),
            // as does (96, 64).
            const Pixel want = inside ? s.Pant[0].Point(x / 2, y / 2) : before.Point(x, y);
            if (s.Pant[1].Point(x, y) != before.Point(x, y)) ++changed;
            ASSERT_EQ(s.Pant[1].Point(x, y), want) << x << "," << y;
        }
    // The comparison above would also pass where old and new colours happen to be equal. The count
    // rules that out: all 1024 pixels of the block really changed.
    EXPECT_EQ(changed, 32 * 32);
}

TEST_F(EmuTest, DirtyRectanglesRepaintOnlyTheCopiedBlocks) {
    Boot("[Options]\r\nDoubble Buffer=Uses\r\nDirty Retangle=Uses\r\n");
    Screens& s = emu->screens();
    using Marks = std::vector<std::pair<int, int>>;
    using Areas = std::vector<std::tuple<int, int, int, int>>;
    // In the third case columns 3 and 4 join into one area 64 pixels wide, and column 7 starts a
    // new one at 7 * 32 = 224. The last case has two blocks one above the other, which stay two
    // areas.
    const struct {
        Marks marks;
        Areas areas;
    } cases[] = {
        {{}, {}},  // nothing marked: nothing to paint
        {{{3, 2}}, {{96, 64, 32, 32}}},
        // Blocks side by side in a row of blocks are one area; column 16 and row 15 are never copied.
        {{{3, 2}, {4, 2}, {7, 2}, {15, 14}, {16, 14}, {0, 15}}, {{96, 64, 64, 32}, {224, 64, 32, 32}, {480, 448, 32, 32}}},
        {{{0, 0}, {0, 1}}, {{0, 0, 32, 32}, {0, 32, 32, 32}}},
    };
    for (const auto& c : cases) {
        // Cleared in each round, because a set flag makes Present repaint the whole picture and
        // report no areas, as checked after the loop.
        s.RedrawAll = false;
        tk.repaints = 0;
        tk.areaRepaints.clear();
        for (auto [column, row] : c.marks) s.DirtyBlocks[column][row] = true;
        emu->Present("512x480");
        // One call is recorded even when nothing is marked; its list of areas is then empty.
        ASSERT_EQ(tk.areaRepaints.size(), 1u);
        EXPECT_EQ(tk.areaRepaints[0].index, 1);
        Areas got;
        for (const PictureArea& a : tk.areaRepaints[0].areas) got.emplace_back(a.x, a.y, a.width, a.height);
        EXPECT_EQ(got, c.areas);
        EXPECT_EQ(tk.repaints, 0);
    }
    // A background switched off clears the whole display picture: it is repainted whole.
    s.RedrawAll = true;
    tk.areaRepaints.clear();
    emu->Present("512x480");
    EXPECT_EQ(tk.repaints, 1);
    EXPECT_TRUE(tk.areaRepaints.empty());
}

TEST_F(EmuTest, WithoutDoubleBufferTheMarkedBlocksOfTheDrawingPictureAreRepainted) {
    Boot();
    Screens& s = emu->screens();
    s.RedrawAll = false;
    tk.repaints = 0;
    tk.areaRepaints.clear();
    // The edge column and row count here: the drawing picture itself is shown, sprites and all.
    for (auto [column, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {16, 3}, {15, 15}, {16, 15}})
        s.DirtyBlocks[column][row] = true;
    // Nothing is doubled here, so a block is 16 pixels: columns 0 and 1 of row 0 give {0, 0, 32,
    // 16}, and columns 15 and 16 of row 15 give {240, 240, 32, 16}.
    emu->Present("256x240");
    ASSERT_EQ(tk.areaRepaints.size(), 1u);
    EXPECT_EQ(tk.areaRepaints[0].index, 0);
    std::vector<std::tuple<int, int, int, int>> got;
    for (const PictureArea& a : tk.areaRepaints[0].areas) got.emplace_back(a.x, a.y, a.width, a.height);
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, int, int>>{{0, 0, 32, 16}, {256, 48, 16, 16}, {240, 240, 32, 16}}));
    EXPECT_EQ(tk.repaints, 0);
    // The marks are taken: the next frame repaints only what it marks itself.
    emu->Present("256x240");
    // The list was not cleared after the first call, so the newest entry is the one to look at.
    EXPECT_TRUE(tk.areaRepaints.back().areas.empty());
}

// With nothing to show the display picture on, the presentation is skipped and nothing else changes: the
// drawing picture, RAM, registers and counts are those of a run that presents every frame.
TEST_F(EmuTest, PresentationIsSkippedWhenNothingShowsTheDisplayPicture) {
    LUMBRA_NEEDS_DEMO();
    // Holds copies, because the emulator and its pictures are gone once the run returns.
    struct Result {
        std::vector<Pixel> drawing, display;
        std::vector<Cell> ram;
        uint64_t cycles, instructions;
        int regs;
    };
    // Each run has its own folder, toolkit and observer and leaves those of the fixture alone, so
    // the two runs differ in the flag and in nothing else.
    auto run = [&](bool shows) {
        TempDir folder;
        RecordingToolkit t;
        t.showsDisplay = shows;
        Observer o;
        o.stopAfterFrames = 400;
        // Keys are tied to frame numbers, not to time, so both runs get the same input at the same
        // point of the game.
        o.frame = [&o](Emu& e) {  // start the game, then move left for a while
            const long f = o.frames;
            if (f == 60) e.KeyDown('S', false, false, false);
            if (f == 62) e.KeyUp('S', false, false, false);
            if (f == 100) e.KeyDown(kKeyLeft, false, false, false);
            if (f == 160) e.KeyUp(kKeyLeft, false, false, false);
        };
        folder.WriteText("lumbra32.ini", "[Options]\r\nDoubble Buffer=Uses\r\nDirty Retangle=Uses\r\nResolution=512x480\r\n");
        Emu e(t, folder.path().string());
        e.SetObserver(&o);
        e.Load();
        // The answer must be queued before MenuOpen asks for it. MenuOpen then plays the cartridge
        // until the observer's limit of 400 frames, so the state read below is the final one.
        t.fileAnswers.push_back(FileChoice{LUMBRA_DEMO_ROM, "demo.nes"});
        e.MenuOpen();
        const Surface& d = e.screens().Pant[0];
        const Surface& p = e.screens().Pant[1];
        Machine& m = e.machine();
        return Result{std::vector<Pixel>(d.data(), d.data() + 640 * 480), std::vector<Pixel>(p.data(), p.data() + 640 * 480),
                      std::vector<Cell>(m.CpuMem.begin(), m.CpuMem.begin() + 0x800), m.TotalCycles,
                      m.TotalInstructions, m.RegA | m.RegX << 8 | m.RegY << 16 | m.RegSP << 24};
    };
    const Result shown = run(true), hidden = run(false);
    EXPECT_TRUE(shown.drawing == hidden.drawing);
    EXPECT_TRUE(shown.ram == hidden.ram);
    EXPECT_EQ(shown.cycles, hidden.cycles);
    EXPECT_EQ(shown.instructions, hidden.instructions);
    EXPECT_EQ(shown.regs, hidden.regs);
    // The presenting run did fill the display picture; the other left it as cleared.
    EXPECT_NE(std::count(shown.display.begin(), shown.display.end(), 0xFF000000u), 640 * 480);
    // All 307200 pixels are still opaque black, so not even one frame was copied.
    EXPECT_EQ(std::count(hidden.display.begin(), hidden.display.end(), 0xFF000000u), 640 * 480);
}

TEST_F(EmuTest, DoubleBufferWithoutDirtyRectanglesCopiesTheWholeSizeReadAtEntry) {
    Boot("[Options]\r\nDoubble Buffer=Uses\r\n");
    Screens& s = emu->screens();
    // With 320x200 the last pixel inside is (319, 199). Its right neighbour gets the same colour
    // but must not be copied.
    s.Pant[0].SetPoint(319, 199, 0xFFABCDEFu);
    s.Pant[0].SetPoint(320, 199, 0xFFABCDEFu);
    emu->Present("320x200");
    EXPECT_EQ(s.Pant[1].Point(319, 199), 0xFFABCDEFu);
    EXPECT_EQ(s.Pant[1].Point(320, 199), s.Pant[1].backColor());
    // A fresh colour in the drawing picture, so that a copy made by the next call could not go
    // unnoticed.
    s.Pant[0].SetPoint(0, 0, 0xFF111111u);
    emu->Present("bogus");  // a size that names none copies nothing
    EXPECT_NE(s.Pant[1].Point(0, 0), 0xFF111111u);
}

TEST_F(EmuTest, CancellingOpenLeavesTheGamePaused) {
    PrgBuilder prg;
    // The bytes 4C 00 C0 are a jump to $C000, where they stand: the game loops in place and does
    // not end by itself.
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    bool cancelled = false;
    obs.frame = [&](Emu& e) {
        // The open command is given from inside a running frame. The flag limits this to one time,
        // since only one cancelled answer is queued.
        if (!cancelled) {
            cancelled = true;
            tk.fileAnswers.push_back(std::nullopt);
            e.MenuOpen();
        }
    };
    Boot();
    Open(prg);
    // Makes sure that the callback ran; otherwise the checks below would say nothing about
    // cancelling.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(emu->flags().Paused);
    EXPECT_TRUE(tk.menuChecked[MenuItem::Pause]);
    EXPECT_FALSE(emu->flags().Running);
    EXPECT_EQ(tk.filters.back(), "NES ROMz (*.NES)|*.NES");
}

TEST_F(EmuTest, OpeningATextFileShowsOnlyTheOpenFailureAndResumesTheEarlierGame) {
    PrgBuilder prg;
    prg.At(0xC000, Count16()).Brk(0xC000);
    const std::string text = home.WriteText("notes.txt", "hello, this is not a cartridge");
    int counterAtOpen = -1;
    bool opened = false;
    obs.frame = [&](Emu& e) {
        // Waits for the second frame so that the game has been running before it is interrupted.
        if (!opened && obs.frames == 2) {
            opened = true;
            counterAtOpen = Counter16(e.machine());
            tk.fileAnswers.push_back(FileChoice{text, "notes.txt"});
            // Set before MenuOpen, because the earlier game goes on after the failure and needs an
            // end: three more frames, enough for its counter to move.
            obs.stopAfterFrames = obs.frames + 3;
            e.MenuOpen();
        }
    };
    Boot();
    Open(prg);
    // One message and no second one about the contents: the text file is turned down at the first
    // step.
    ASSERT_EQ(tk.messages.size(), 1u);
    EXPECT_EQ(tk.messages[0].text,
              "There's some fault trying to open this ROM (notes.txt), please check the path and the file itself.");
    EXPECT_EQ(tk.messages[0].title, "Sorry");
    EXPECT_EQ(tk.messages[0].icon, Icon::Critical);
    EXPECT_TRUE(emu->cart().RomLoaded);
    EXPECT_GT(Counter16(m()), counterAtOpen);  // the earlier game ran on
}

// Once the image is laid out, Open sets the menus (Start on; Pause off and unticked; Reset off) and lets
// waiting events run once before the tiles are decoded; a refused layout leaves the menus alone.
TEST_F(EmuTest, OpenSetsTheMenusOnceLaidOutAndYieldsBeforeTheTilesAreDecoded) {
    Boot();
    std::vector<uint8_t> chr(8192, 0);
    chr[0] = 0xFF;  // tile 0's top row: light grey once decoded
    bool yieldedBeforeDecoding = false;
    tk.onYield = [&] {
        if (emu->cart().RomLoaded && emu->screens().Pat[0].Point(0, 0) == ColorFromBgr(0x808080)) {
            yieldedBeforeDecoding = true;
            EXPECT_EQ(tk.menuEnabled[MenuItem::Start], true);
        }
    };
    obs.stopAfterFrames = 1;
    tk.menuEnabled.clear();
    tk.menuChecked.clear();
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000), chr);
    EXPECT_TRUE(yieldedBeforeDecoding);
    EXPECT_EQ(emu->screens().Pat[0].Point(0, 0), ColorFromBgr(0xC0C0C0));

    tk.onYield = nullptr;
    tk.menuEnabled.clear();
    const std::string refused = home.Write("three.nes", MakeInes(std::vector<uint8_t>(3 * 16384, 0), chr, 3));
    tk.messages.clear();
    emu->OpenRom(FileChoice{refused, "three.nes"});
    EXPECT_EQ(tk.messages, (std::vector<Message>{{"Lumbra 32 don't know how to handle ROMs of Mapper 0 with 3 PRG pages !",
                                                  "God Damn !...", Icon::Critical}}));
    EXPECT_TRUE(tk.menuEnabled.empty());
}

TEST_F(EmuTest, SnapshotReplacesSnap001InTheProgramFolder) {
    Boot();
    emu->screens().Pant[0].SetPoint(0, 239, 0xFFFFFFFFu);
    emu->MenuSnapshot();
    const auto first = ReadFile(home.file("snap001.bmp"));
    // A BMP header of 54 bytes and 240 rows of 256 * 3 = 768 bytes make 184374. 768 is a multiple
    // of four, so the rows need no padding.
    ASSERT_EQ(first.size(), 54u + 256 * 3 * 240);
    EXPECT_EQ(first[0], 'B');
    // One pixel goes from white to black, the smallest change that must make the second file
    // differ if it really replaced the first.
    emu->screens().Pant[0].SetPoint(0, 239, 0xFF000000u);
    emu->MenuSnapshot();
    const auto second = ReadFile(home.file("snap001.bmp"));
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(first, second);
}

TEST_F(EmuTest, SnapshotMakesAMissingUserConfigFolder) {
    // Neither "config" nor "lumbra32" exists in the fresh folder, so two levels have to be made.
    const std::string folder = home.file("config/lumbra32");
    Emu user(tk, folder, true);
    user.Load();
    user.MenuSnapshot();
    EXPECT_EQ(ReadFile(folder + "/snap001.bmp").size(), 54u + 256 * 3 * 240);
}

}  // namespace
}  // namespace lumbra::test
