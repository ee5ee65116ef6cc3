// PC breakpoints in the run loop, the end of a run by a hook, and recording the pad.
#include <gtest/gtest.h>

#include "emu_fixture.h"
#include "session/input_recorder.h"

namespace lumbra::test {
namespace {

constexpr const char* kJmpLine = "C001 4C 00 C0 : JMP $C000";

class BreakpointTest : public EmuTest {
protected:
    // Boots with a breakpoint at the JMP; `script` runs in every yield of the loop with its number.
    void Run(std::function<void(int)> script) {
        Boot();
        emu->breakpoints().Add(0xC001);
        int n = 0;
        tk.onYield = [&] {
            if (emu->loopDepth() > 0) script(++n);
        };
        Open(Counter());
    }
    std::string Line3() { return Lines(tk.debuggerDisassembly).at(3); }
};

TEST_F(BreakpointTest, ReachingOneOpensTheDebuggerInStepModeAtThatInstruction) {
    struct Seen {
        uint64_t instructions;
        int x;
        std::string line3;
    };
    std::vector<Seen> seen;
    Run([&](int n) {
        seen.push_back({m().TotalInstructions, m().RegX, Line3()});
        // Step at the breakpoint runs the JMP, then the INX, then the JMP again (Step never stops at one);
        // Run then runs on to the breakpoint; Close ends the test.
        if (n <= 3) emu->DebuggerButton(0);
        if (n == 4) emu->DebuggerButton(1);
        if (n == 5) {
            emu->flags().Paused = true;
            emu->DebuggerButton(3);
            emu->breakpoints().Clear();
        }
    });
    ASSERT_GE(seen.size(), 5u);
    // The first wait: BRK and INX have run, the JMP has not; it is on the marked line.
    EXPECT_EQ(seen[0].instructions, 2u);
    EXPECT_EQ(seen[0].x, 1);
    EXPECT_EQ(seen[0].line3.rfind(kJmpLine, 0), 0u) << seen[0].line3;
    EXPECT_TRUE(tk.debuggerVisible || !emu->debugger().on());
    // Each Step runs one instruction and shows it on line 3 as the one just run.
    EXPECT_EQ(seen[1].instructions, 3u);
    EXPECT_EQ(seen[1].line3.rfind(kJmpLine, 0), 0u) << seen[1].line3;
    EXPECT_EQ(seen[2].instructions, 4u);
    EXPECT_EQ(seen[2].x, 2);
    EXPECT_EQ(seen[3].instructions, 5u);
    // Run stops at the breakpoint again: one more INX, the JMP not run.
    EXPECT_EQ(seen[4].instructions, 6u);
    EXPECT_EQ(seen[4].x, 3);
    EXPECT_EQ(seen[4].line3.rfind(kJmpLine, 0), 0u) << seen[4].line3;
}

TEST_F(BreakpointTest, AnObserverThatStopsEndsTheRunAtOnce) {
    struct Stopper : Observer {
        bool StopAtBreak(Emu&) override { return true; }
    } stopper;
    Boot();
    emu->SetObserver(&stopper);
    emu->breakpoints().Add(0xC001);
    Open(Counter());
    EXPECT_EQ(emu->loopDepth(), 0);
    EXPECT_TRUE(emu->flags().Paused);
    EXPECT_EQ(m().RegPC, 0xC001);
    EXPECT_EQ(m().TotalInstructions, 2u);
    // At once: the block that hit it did not finish.
    EXPECT_EQ(stopper.blocks, 0);
    EXPECT_FALSE(emu->debugger().on());
}

TEST_F(BreakpointTest, DisabledOrRemovedBreakpointsAreNotReached) {
    Breakpoints b;
    EXPECT_TRUE(b.Add(0xC001));
    EXPECT_FALSE(b.Add(0xC001));
    b.Add(0x8000);
    EXPECT_TRUE(b.Hit(0xC001));
    b.SetEnabled(0xC001, false);
    EXPECT_FALSE(b.Hit(0xC001));
    EXPECT_TRUE(b.anyEnabled());
    b.Remove(0x8000);
    EXPECT_FALSE(b.anyEnabled());
    EXPECT_EQ(b.list().size(), 1u);
    // Only $0000-$FFFF can be reached; RegPC beyond it never is.
    b.Add(0x0000);
    EXPECT_TRUE(b.Hit(0));
    EXPECT_FALSE(b.Hit(0x10000));
    EXPECT_FALSE(b.Hit(-65536));

    Boot();
    obs.stopAfterFrames = 3;
    emu->breakpoints().Add(0xC001);
    emu->breakpoints().SetEnabled(0xC001, false);
    Open(Counter());
    EXPECT_FALSE(emu->debugger().on());
    EXPECT_EQ(obs.frames, 3);
}

TEST_F(BreakpointTest, AHookThatStopsEndsTheRunAtOnce) {
    struct StopAt : TraceHook {
        bool BeforeInstruction(const Machine& m, int) override { return ++seen < 5 || m.RegPC == -1; }
        int seen = 0;
    } hook;
    Boot();
    emu->SetTrace(&hook);
    Open(Counter());
    EXPECT_TRUE(emu->flags().Paused);
    EXPECT_EQ(m().TotalInstructions, 4u);
    EXPECT_EQ(obs.blocks, 0);
}

TEST_F(EmuTest, RecordingTakesKeysAtTheNextFrameAndWritesEachChange) {
    Boot();
    const std::string path = home.file("rec.txt");
    InputRecorder recorder(CFile(path.c_str(), "w"));
    obs.stopAfterFrames = 6;
    std::vector<uint8_t> padAtBlock;
    // Keys pressed in the middle of frames 1 and 3 (during a yield after a block).
    obs.block = [&](Emu& e, int scanLine) {
        if (scanLine == 96 && obs.frames == 1) e.KeyDown('Z', false, false, false);
        if (scanLine == 96 && obs.frames == 1) e.KeyDown(kKeyRight, false, false, false);
        if (scanLine == 96 && obs.frames == 3) e.KeyUp('Z', false, false, false);
        if (scanLine == 104) padAtBlock.push_back(e.machine().PadState);
    };
    emu->StartRecording(&recorder);
    Open(Counter());
    // Held from the next counted frame on, not at once (frames 1 to 5, in the middle of each).
    EXPECT_EQ(padAtBlock, (std::vector<uint8_t>{0x00, 0x81, 0x81, 0x80, 0x80}));
    EXPECT_EQ(emu->StopRecording(), &recorder);
    ASSERT_TRUE(recorder.Finish(emu->framesCounted()));
    const auto bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0:-,2:ZR,4:R,6:R\n");
    // Once stopped, keys reach the pad at once again.
    emu->KeyDown('S', false, false, false);
    EXPECT_EQ(m().PadState, 0x88);
}

TEST(InputRecorder, KeysTextAndScriptFiles) {
    EXPECT_EQ(PadKeysText(0), "-");
    EXPECT_EQ(PadKeysText(0xFF), "ZXASUDLR");
    EXPECT_EQ(PadKeysText(0x09), "ZS");
    TempDir dir;
    std::string script, error;
    ASSERT_TRUE(ReadInputScriptFile(dir.WriteText("s.txt", "0:-,\n60:S\r\n 62:- ,100:ZR\n\n"), script, error));
    EXPECT_EQ(script, "0:-,60:S,62:-,100:ZR");
    EXPECT_FALSE(ReadInputScriptFile(dir.file("missing.txt"), script, error));
    EXPECT_EQ(error, "cannot read " + dir.file("missing.txt"));
    EXPECT_FALSE(ReadInputScriptFile(dir.path().string(), script, error));
}

}  // namespace
}  // namespace lumbra::test
