#include <gtest/gtest.h>

#include "emu_fixture.h"

namespace lumbra::test {
namespace {

// Entered through the start-up BRK: the BRK vector points at an endless JMP.
PrgBuilder Idle() { return std::move(PrgBuilder().At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000)); }

TEST_F(EmuTest, FramesAreDrawnAfterTheFirstBlockAndThenEvery32Blocks) {
    for (int skip : {0, 1, 4}) {
        SCOPED_TRACE(skip);
        tk.repaints = 0;
        obs = Observer{};
        std::vector<long> drawnAt;
        int lastRepaints = 0;
        obs.block = [&](Emu&, int) {
            if (tk.repaints != lastRepaints) drawnAt.push_back(obs.blocks);
            lastRepaints = tk.repaints;
        };
        obs.entered = [&](Emu& e) {
            e.flags().FrameSkip = static_cast<int16_t>(skip);
            lastRepaints = tk.repaints;
        };
        obs.stopAfterFrames = 9;
        Boot();
        Open(Idle());
        const std::vector<long> every = {1, 33, 65, 97, 129, 161, 193, 225, 257};
        const std::vector<long> fourth = {97, 225};
        EXPECT_EQ(drawnAt, skip == 4 ? fourth : every);
        EXPECT_EQ(obs.blocks, 257);
    }
}

TEST_F(EmuTest, VerticalBlankAndNmiBetweenBlocks) {
    // Main: LDA #$80, STA $2000, JMP *. NMI: INC $10, RTI.
    PrgBuilder prg;
    prg.At(0xC000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0xC0}).At(0xD000, {0xE6, 0x10, 0x40});
    prg.Brk(0xC000).Nmi(0xD000);
    std::vector<std::pair<int, uint8_t>> status;
    int nmiSeenAt = -1;
    obs.entered = [&](Emu& e) { e.machine().PpuStatus = 0x3F; };
    obs.block = [&](Emu& e, int line) {
        status.push_back({line, e.machine().PpuStatus});
        if (e.machine().RegPC == 0xD000 && nmiSeenAt < 0) nmiSeenAt = line;
    };
    obs.stopAfterFrames = 4;
    Boot();
    Open(prg);
    EXPECT_EQ(nmiSeenAt, 232);  // entered right as vertical blank begins, before the next block
    ASSERT_GE(status.size(), 40u);
    EXPECT_EQ(status[0], (std::pair<int, uint8_t>{8, 0x3F}));      // clearing bit 7 keeps the low bits
    EXPECT_EQ(status[28], (std::pair<int, uint8_t>{232, 0x80}));   // $3F becomes $80
    EXPECT_EQ(status[31], (std::pair<int, uint8_t>{0, 0x80}));
    EXPECT_EQ(status[32], (std::pair<int, uint8_t>{8, 0x00}));
    // One NMI per frame: frames 1..4 counted at line 8 of blocks 1, 33, 65, 97; NMIs at blocks 29, 61, 93.
    EXPECT_EQ(m().CpuMem[0x10], 3);
}

TEST_F(EmuTest, SpriteZeroBitAtLine248OnlyWhenItsYIsNotZero) {
    for (int y : {0, 77}) {
        SCOPED_TRACE(y);
        obs = Observer{};
        bool seen = false;
        obs.entered = [&](Emu& e) { e.machine().SpriteMem[0] = static_cast<Cell>(y); };
        obs.block = [&](Emu& e, int line) {
            if (e.machine().PpuStatus & 0x40) {
                EXPECT_EQ(line, 248);
                seen = true;
                e.machine().PpuStatus &= 0xBF;
            }
        };
        obs.stopAfterFrames = 3;
        Boot();
        Open(Idle());
        EXPECT_EQ(seen, y != 0);
    }
}

TEST_F(EmuTest, SpriteDmaOvershootShrinksTheNextBudget) {
    // 450 NOPs (after the 7-cycle start-up BRK the DMA store starts at cycle 910), LDA #$02, STA $4014, JMP *.
    PrgBuilder prg;
    prg.At(0xC000, std::vector<uint8_t>(450, 0xEA)).At(0xC1C2, {0xA9, 0x02, 0x8D, 0x14, 0x40, 0x4C, 0xC7, 0xC1});
    prg.Brk(0xC000);
    std::vector<int> cycles;
    obs.block = [&](Emu& e, int) {
        cycles.push_back(e.machine().CycleCount);
        if (cycles.size() == 3) e.flags().Paused = true;
    };
    Boot();
    Open(prg);
    // Block 1: 7 + 900 + 3 + 4 + 513 = 1427 against 920, so the next budget is 920 - 507 = 413,
    // which 138 three-cycle JMPs exceed by one.
    EXPECT_EQ(cycles, (std::vector<int>{1427, 414, 921}));
}

TEST_F(EmuTest, PauseStopsAtTheEndOfTheBlockAndResumeContinuesTheCpu) {
    PrgBuilder prg;
    prg.At(0xC000, Count16()).Brk(0xC000);
    obs.frame = [&](Emu& e) {
        if (obs.frames == 2) e.MenuPause();
    };
    Boot();
    Open(prg);
    EXPECT_TRUE(emu->flags().Paused);
    EXPECT_FALSE(emu->flags().Running);
    EXPECT_TRUE(tk.menuChecked[MenuItem::Pause]);
    EXPECT_EQ(obs.blocks, 33);  // the block in which Pause came was the last
    const int32_t pc = m().RegPC;
    const int counter = Counter16(m());

    int32_t pcAtResume = -1;
    obs.entered = [&](Emu& e) { pcAtResume = e.machine().RegPC; };
    obs.frame = nullptr;
    obs.stopAfterFrames = obs.frames + 1;
    emu->MenuPause();
    EXPECT_EQ(pcAtResume, pc);
    EXPECT_FALSE(tk.menuChecked[MenuItem::Pause]);
    EXPECT_GT(Counter16(m()), counter);  // RAM carried on from where it was
}

bool AllBackColour(const Surface& s) {
    return std::all_of(s.data(), s.data() + static_cast<size_t>(s.width()) * s.height(),
                       [&](Pixel p) { return p == s.backColor(); });
}

// Reset runs inside a yield and nests a new loop; what that loop starts with is what Reset left: the CPU
// where it was, every sprite hidden, the screens and the sprite picture cleared, the tile pictures kept
// (the cartridge's pattern memory is not decoded again).
TEST_F(EmuTest, ResetInsideAYieldNestsALoopThatKeepsTheTilesAndClearsTheRest) {
    Boot();
    std::vector<uint8_t> chr(8192, 0);
    std::fill(chr.begin(), chr.begin() + 8, 0xFF);  // tile 0 solid light grey: the name table shows it
    for (auto& cell : m().SpriteMem) cell = 16;      // every sprite at (16, 16): the areas under them are saved
    const Screens& s = emu->screens();
    std::vector<Surface> tilesBefore;
    int32_t pcBefore = -1;
    int deepest = 0;
    bool resetDone = false, checked = false;
    tk.onYield = [&] {
        deepest = std::max(deepest, emu->loopDepth());
        if (resetDone || obs.frames != 2) return;
        resetDone = true;
        // Two frames were drawn: everything Reset should clear holds a drawing now.
        ASSERT_FALSE(AllBackColour(s.Pant[0]));
        ASSERT_FALSE(AllBackColour(s.Sprite));
        ASSERT_FALSE(AllBackColour(s.Pat[0]));
        emu->screens().Pant[1].SetPoint(3, 3, 0xFFFFFFFFu);
        tilesBefore.assign(s.Pat.begin(), s.Pat.end());
        for (int i = 0; i < 256; ++i) m().SpriteMem[i] = 7;
        pcBefore = m().RegPC;
        obs.entered = [&](Emu& e) {
            checked = true;
            EXPECT_EQ(e.machine().RegPC, pcBefore);
            EXPECT_TRUE(std::all_of(e.machine().SpriteMem.begin(), e.machine().SpriteMem.end(),
                                    [](Cell c) { return c == 240; }));
            EXPECT_TRUE(AllBackColour(s.Pant[0]));
            EXPECT_TRUE(AllBackColour(s.Pant[1]));
            EXPECT_TRUE(AllBackColour(s.Sprite));
            EXPECT_TRUE(s.RedrawAll);
            for (size_t i = 0; i < s.Pat.size(); ++i) {
                EXPECT_TRUE(std::equal(s.Pat[i].data(), s.Pat[i].data() + 128 * 128, tilesBefore[i].data()))
                    << "tile picture " << i;
            }
        };
        emu->MenuReset();
        // The nested loop stopped; this (outer) loop stops at the end of its block.
        EXPECT_TRUE(emu->flags().Paused);
    };
    obs.stopAfterFrames = 4;
    // LDA #$18; STA $2001 (background and sprites on); then an endless JMP.
    Open(PrgBuilder().At(0xC000, {0xA9, 0x18, 0x8D, 0x01, 0x20, 0x4C, 0x05, 0xC0}).Brk(0xC000), chr);
    EXPECT_TRUE(resetDone);
    EXPECT_TRUE(checked);
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(emu->loopDepth(), 0);
    EXPECT_FALSE(emu->flags().Running);
}

TEST_F(EmuTest, NestingIsBoundedByRestartingTheInnermostLoop) {
    Boot();
    int entries = 0, deepest = 0;
    obs.entered = [&](Emu&) { ++entries; };
    tk.onYield = [&] {
        deepest = std::max(deepest, emu->loopDepth());
        if (entries < 40 && emu->loopDepth() > 0) emu->MenuStart();  // a start from every yield
    };
    obs.stopAfterFrames = 1;
    Open(Idle());
    EXPECT_EQ(deepest, Emu::kMaxLoopDepth);
    EXPECT_GE(entries, 40);
    EXPECT_EQ(emu->loopDepth(), 0);
}

TEST_F(EmuTest, StartWithoutACartridgeShowsTheMessageAndRunsNothing) {
    Boot();
    emu->MenuStart();
    ASSERT_EQ(tk.messages.size(), 1u);
    EXPECT_EQ(tk.messages[0], (Message{"You must load a ROM First !!!", "Lumbra32", Icon::Exclamation}));
    EXPECT_EQ(obs.blocks, 0);
}

TEST_F(EmuTest, StartUpBrkOrResetVectorByOption) {
    // $FFFE points at a bare RTI, $FFFC at the program.
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).At(0xC100, {0x40}).Brk(0xC100).Reset(0xC000);
    for (bool uses : {false, true}) {
        SCOPED_TRACE(uses);
        Machine* seen = nullptr;
        int32_t pc = -1;
        int sp = -1;
        bool i = false;
        obs = Observer{};
        obs.entered = [&](Emu& e) {
            seen = &e.machine();
            pc = e.machine().RegPC;
            sp = e.machine().RegSP;
            i = e.machine().FlagI;
        };
        obs.stopAfterFrames = 1;
        Boot(uses ? "[Options]\r\nReset Vector=Uses\r\n" : "");
        Open(prg);
        ASSERT_NE(seen, nullptr);
        if (uses) {
            EXPECT_EQ(pc, 0xC000);
            EXPECT_EQ(sp, 0xFD);
            EXPECT_TRUE(i);
        } else {
            EXPECT_EQ(pc, 0);  // the first instruction is the BRK at $0000
            EXPECT_EQ(sp, 0);
            EXPECT_FALSE(i);
        }
    }
}

// The interpreter stops at an instruction it cannot run; the run loop shows the message (with its own
// title, or the application's) and ends the program, with the plain interpreter and with the traced one.
TEST_F(EmuTest, AnInstructionThatCannotRunShowsItsMessageAndEndsTheProgram) {
    struct Case {
        std::vector<uint8_t> code;
        bool traced;
        Message message;
    };
    const Case cases[] = {
        {{0xF8, 0x0C, 0x00, 0x02}, false, {"TSB Opcode, not fully implemented", "Sorry !", Icon::None}},
        {{0xF8, 0x0C, 0x00, 0x02}, true, {"TSB Opcode, not fully implemented", "Sorry !", Icon::None}},
        {{0xEA, 0x02}, true,
         {"Oh my god ! O opcode: 2 was not yet emulated and doen't work with this version of Lumbra 32 ...",
          kAppTitle, Icon::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        tk.messages.clear();
        tk.ended = false;
        obs = Observer{};
        Boot();
        if (c.traced) {
            ASSERT_TRUE(emu->breakpoints().Add(0xE000));  // never reached: the traced interpreter runs
        }
        EXPECT_THROW(Open(PrgBuilder().At(0xC000, c.code).Brk(0xC000)), ProgramEnded);
        EXPECT_EQ(tk.messages, std::vector<Message>{c.message});
        EXPECT_TRUE(tk.ended);
    }
}

}  // namespace
}  // namespace lumbra::test
