#include <gtest/gtest.h>

#include "emu_fixture.h"

namespace lumbra::test {
namespace {

// Debugger mode is on before the cartridge opens, so the first wait comes before any instruction
// has run, the start-up BRK included.
class DebuggerTest : public EmuTest {
protected:
    // Boots with debugger mode on; `script` runs in every yield of the loop with the number of that yield.
    void Run(std::function<void(int)> script) {
        // Boot creates the emulator, so it has to come before the menu command.
        Boot();
        emu->MenuDebugger();
        int n = 0;
        tk.onYield = [&] {
            // Yields outside the run loop are not counted, so number 1 is the first one inside it.
            if (emu->loopDepth() > 0) script(++n);
        };
        Open(Counter());
    }
};

TEST_F(DebuggerTest, StepRunsExactlyOneInstructionPerClick) {
    std::vector<std::string> disaAfterSecondStep;
    std::string registersAfterSecondStep;
    uint64_t instructionsAtThirdWait = 0;
    Run([&](int n) {
        if (n == 1 || n == 2) emu->DebuggerButton(0);
        if (n == 3) {
            instructionsAtThirdWait = m().TotalInstructions;
            disaAfterSecondStep = Lines(tk.debuggerDisassembly);
            registersAfterSecondStep = tk.debuggerRegisters;
            emu->flags().Paused = true;
            emu->DebuggerButton(3);  // Close: the rest of the block runs, then the loop sees Paused
        }
    });
    EXPECT_EQ(instructionsAtThirdWait, 2u);  // the start-up BRK and one INX
    ASSERT_EQ(disaAfterSecondStep.size(), 7u);
    // Line 3 is the instruction just run; the line above it the one before.
    EXPECT_EQ(disaAfterSecondStep[2], "0000 00       : BRK ");
    EXPECT_EQ(disaAfterSecondStep[3], "C000 E8       : INX ");
    EXPECT_EQ(Lines(registersAfterSecondStep)[1], "AC=$00 XR=$01 YR=$00");
    EXPECT_FALSE(emu->debugger().on());
    EXPECT_FALSE(tk.debuggerVisible);
}

TEST_F(DebuggerTest, TheWaitForACommandSleepsUntilAnEventInsteadOfYieldingOverAndOver) {
    int sleepsAtFirst = -1, yieldsWhileWaiting = 0;
    uint64_t ranWhileWaiting = 1;
    Run([&](int n) {
        if (n == 1) sleepsAtFirst = tk.sleeps;
        if (n >= 1 && n <= 5) ++yieldsWhileWaiting;
        if (n == 5) {
            ranWhileWaiting = m().TotalInstructions;
            emu->flags().Paused = true;
            emu->DebuggerButton(3);
        }
    });
    // Every pass of the idle wait was a sleep (the first one included), none a bare yield.
    EXPECT_EQ(sleepsAtFirst, 1);
    EXPECT_EQ(tk.sleeps, yieldsWhileWaiting);
    EXPECT_EQ(ranWhileWaiting, 0u);  // nothing ran while it waited
}

// A click is a request that the loop takes up once, not a counter: two clicks in one yield leave
// the count at 1, not 2.
TEST_F(DebuggerTest, TwoClicksBeforeTheLoopLooksAreOneStep) {
    uint64_t atSecondWait = 0;
    Run([&](int n) {
        if (n == 1) {
            emu->DebuggerButton(0);
            emu->DebuggerButton(0);
        }
        if (n == 2) {
            atSecondWait = m().TotalInstructions;
            emu->flags().Paused = true;
            emu->DebuggerButton(3);
        }
    });
    EXPECT_EQ(atSecondWait, 1u);
}

TEST_F(DebuggerTest, RunRefreshesOncePerDrawnFrameWithTheUpperLinesEmpty) {
    int updatesAtStart = 0;
    obs.stopAfterFrames = 3;
    Run([&](int n) {
        if (n == 1) {
            updatesAtStart = tk.debuggerUpdates;
            emu->DebuggerButton(1);
        }
    });
    EXPECT_EQ(tk.debuggerUpdates - updatesAtStart, 3);
    const auto lines = Lines(tk.debuggerDisassembly);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "");
    char pc[8];
    std::snprintf(pc, sizeof pc, "%04X", m().RegPC);
    EXPECT_EQ(lines[3].substr(0, 4), pc);  // the next instruction, at RegPC
    EXPECT_TRUE(emu->debugger().on());
}

TEST_F(DebuggerTest, BreakPointRefreshesBeforeEveryInstruction) {
    int updatesAtStart = 0;
    uint64_t instructionsAtStart = 0;
    obs.stopAfterFrames = 1;
    Run([&](int n) {
        if (n == 1) {
            updatesAtStart = tk.debuggerUpdates;
            instructionsAtStart = m().TotalInstructions;
            emu->DebuggerButton(2);
        }
    });
    // One refresh fewer than instructions since the click: 500 instructions would make 499
    // refreshes.
    EXPECT_EQ(static_cast<uint64_t>(tk.debuggerUpdates - updatesAtStart),
              m().TotalInstructions - instructionsAtStart - 1);
    // Shows that the run was long enough for the comparison above to mean something.
    EXPECT_GT(tk.debuggerUpdates - updatesAtStart, 100);
}

TEST_F(DebuggerTest, CloseLeavesDebuggerModeAndTheNextBlockRunsNormally) {
    std::vector<bool> modeAtBlockEnd;
    obs.block = [&](Emu& e, int) {
        modeAtBlockEnd.push_back(e.debugger().on());
        if (modeAtBlockEnd.size() == 3) e.flags().Paused = true;
    };
    Run([&](int n) {
        if (n == 1) emu->DebuggerButton(3);
    });
    EXPECT_EQ(modeAtBlockEnd, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(tk.debuggerVisible);
    EXPECT_GT(m().TotalInstructions, 600u);
}

TEST_F(DebuggerTest, MenuTurningDebuggerOffWhileWaitingKeepsTheWait) {
    uint64_t atFirst = 0, atFifth = 0;
    Run([&](int n) {
        if (n == 1) {
            atFirst = m().TotalInstructions;
            emu->MenuDebugger();  // off and hidden, but the wait goes on
            EXPECT_FALSE(tk.debuggerVisible);
        }
        if (n == 5) {
            atFifth = m().TotalInstructions;
            emu->flags().Paused = true;
            emu->DebuggerButton(1);  // any button ends the wait; Run finishes the block without waiting
        }
    });
    EXPECT_EQ(atFirst, atFifth);
    EXPECT_FALSE(emu->debugger().on());
}

}  // namespace
}  // namespace lumbra::test
