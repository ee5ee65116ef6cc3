// Fast-forward, a quick tap held until a frame has run with it, and when the unpaced window presents.
#include <gtest/gtest.h>

#include "desktop/present_gate.h"
#include "emu_fixture.h"
#include <limits>

#include "core/file_io.h"
#include "session/input_recorder.h"

namespace lumbra::test {
namespace {

using namespace std::chrono_literals;
using Clock = PresentGate::Clock;

TEST(PresentGate, UnpacedAtMostOnePicturePerRefreshPacedEveryOne) {
    PresentGate gate(100.0);  // 10 ms
    const Clock::time_point t0{};
    EXPECT_TRUE(gate.Offer(t0, false));  // the first picture goes out at once
    EXPECT_FALSE(gate.Offer(t0 + 1ms, false));
    EXPECT_FALSE(gate.Offer(t0 + 9ms, false));
    EXPECT_EQ(gate.FlushTime(), t0 + 10ms);
    EXPECT_TRUE(gate.Offer(t0 + 10ms, false));
    // Paced play presents each picture as it comes, however close together.
    EXPECT_TRUE(gate.Offer(t0 + 11ms, true));
    EXPECT_TRUE(gate.Offer(t0 + 11ms, true));
    EXPECT_FALSE(gate.Offer(t0 + 12ms, false));
    // A held-back picture flushed by its timer counts as presented.
    gate.Presented(t0 + 21ms);
    EXPECT_FALSE(gate.Offer(t0 + 30ms, false));
    EXPECT_TRUE(gate.Offer(t0 + 31ms, false));
}

TEST(PresentGate, AnUnknownRefreshRateCountsAsSixtyHertz) {
    for (double hz : {0.0, -5.0, 0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(PresentGate(hz).interval(), PresentGate(60.0).interval()) << hz;
    }
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(PresentGate(60.0).interval()).count(), 16666);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(PresentGate(144.0).interval()).count(), 6944);
}

TEST(PresentGate, SpeedTextIsTheRatioToSixtyFramesASecond) {
    EXPECT_EQ(SpeedText(2220, 1.0), "x37");
    EXPECT_EQ(SpeedText(60, 1.0), "x1");
    EXPECT_EQ(SpeedText(15, 0.25), "x1");
    EXPECT_EQ(SpeedText(0, 0.5), "x1");  // never x0: the emulation is running
    EXPECT_EQ(SpeedText(100, 0.0), "x1");
    EXPECT_EQ(SpeedText(4500, 0.5), "x150");
}

TEST_F(EmuTest, FastForwardRunsUnpacedWhileHeldAndPacesAgainAfter) {
    Boot("[Options]\r\nSpeed Limit=Uses\r\n");
    EXPECT_TRUE(emu->Paced());
    obs.frame = [&](Emu& e) {
        if (obs.frames == 3) e.SetFastForward(true);
        if (obs.frames == 8) e.SetFastForward(false);
    };
    obs.stopAfterFrames = 12;
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
    // Frames 1-3 paced, 4-8 not, 9-12 paced again.
    EXPECT_EQ(tk.paces, 3 + 4);
    EXPECT_FALSE(emu->FastForward());
    // Without Limit Speed nothing paces, fast-forward or not.
    emu->MenuSpeedLimit();
    emu->SetFastForward(true);
    EXPECT_FALSE(emu->Paced());
    emu->SetFastForward(false);
    EXPECT_FALSE(emu->Paced());
}

// The pad as the program sees it at the start of each frame, pressed and released inside the wait for a
// frame's deadline (a tap far shorter than a frame), with and without a recording.
TEST_F(EmuTest, ATapInsideOneWaitIsHeldUntilAFrameHasRunWithIt) {
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording);
        obs = Observer{};
        Boot("[Options]\r\nSpeed Limit=Uses\r\n");
        TempDir out;
        std::unique_ptr<InputRecorder> recorder;
        if (recording) {
            recorder = std::make_unique<InputRecorder>(OpenForWriting(out.file("rec.txt")));
            emu->StartRecording(recorder.get());
        }
        std::vector<int> padAtBlock0;  // the pad during the first block of each frame
        obs.block = [&](Emu& e, int scanLine) {
            if (scanLine == 16) padAtBlock0.push_back(e.machine().PadState);
        };
        // Each wait's events: in the third wait, S pressed and released; in the sixth, Z pressed; in the
        // seventh, Z released (a press that a whole frame has already seen goes at once).
        int wait = 0;
        obs.stopAfterFrames = 10;
        const auto pace = [&] {
            ++wait;
            if (wait == 3) {
                emu->KeyDown('S', false, false, false);
                emu->KeyUp('S', false, false, false);
            }
            if (wait == 6) emu->KeyDown('Z', false, false, false);
            if (wait == 7) emu->KeyUp('Z', false, false, false);
        };
        tk.onPace = pace;
        Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
        tk.onPace = nullptr;
        // The first block of the first frame is where the loop begins (scan line 8): frames 1.. follow.
        ASSERT_GE(padAtBlock0.size(), 9u);
        // Without a recording the keys reach the pad at once; with one, at the counted frame after the wait
        // (which is where the wait is): the same frames either way.
        const std::vector<int> want = {0, 0, 0x08, 0, 0, 0x01, 0, 0, 0};
        EXPECT_EQ(std::vector<int>(padAtBlock0.begin(), padAtBlock0.begin() + 9), want);
        if (recording) {
            emu->StopRecording();
            ASSERT_TRUE(recorder->Finish(emu->framesCounted()));
            const std::vector<uint8_t> text = ReadFile(out.file("rec.txt"));
            EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 20), "0:-,3:S,4:-,6:Z,7:-,");
        }
    }
}

}  // namespace
}  // namespace lumbra::test
