// Rewind is exact: going back T frames gives the machine, pictures and loop position of T frames earlier,
// and playing on from there with the same pads gives the same frames again.
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <string_view>

#include "core/file_io.h"
#include "demo_cartridge.h"
#include "emu_fixture.h"
#include "session/input_recorder.h"

namespace lumbra::test {
namespace {

template <typename T>
size_t HashOf(const T* data, size_t count) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), count * sizeof(T)));
}

// RAM, picture memory, the drawing picture, the registers and the loop's position.
size_t FrameHash(Emu& e) {
    const Machine& m = e.machine();
    const Surface& p = e.screens().Pant[0];
    const FrameSequencer& q = e.console().sequencer();
    const uint64_t rest[] = {uint64_t(m.RegA), uint64_t(m.RegX), uint64_t(m.RegY), uint64_t(m.RegSP),
                             uint64_t(m.RegPC), uint64_t(m.TotalCycles), uint64_t(q.ScanLine),
                             uint64_t(q.FrameCounter), uint64_t(static_cast<uint16_t>(q.CycleCarry)),
                             uint64_t(m.PadState)};
    size_t h = HashOf(m.CpuMem.data(), 0x800) ^ (HashOf(m.PpuMem.data(), 0x4000) * 31) ^ (HashOf(rest, 10) * 131);
    for (int y = 0; y < 240; ++y) h = h * 1000003 ^ HashOf(p.row(y), 256);
    return h;
}

// The pad script: Start at 60, then a button or two held for a random stretch each.
uint8_t ScriptPad(long frame) {
    if (frame >= 60 && frame < 63) return 0x08;
    std::mt19937 r(static_cast<unsigned>(frame / 23));
    const uint8_t choices[] = {0x00, 0x40, 0x80, 0x41, 0x81, 0x02, 0x00};
    return choices[r() % 7];
}

struct Session {
    TempDir folder;
    RecordingToolkit t;
    Observer o;
    std::unique_ptr<Emu> e;
    Session(int frameSkip, bool idleSkip) {
        folder.WriteText("lumbra32.ini", "[Options]\r\nRewind=Uses\r\nFrameskip=" + std::to_string(frameSkip) + "\r\n");
        e = std::make_unique<Emu>(t, folder.path().string());
        e->SetObserver(&o);
        e->Load();
        e->machine().IdleSkip = idleSkip;
        o.frame = [](Emu& emu) { emu.SetScriptPad(ScriptPad(emu.framesCounted())); };
    }
    void Run() {
        t.fileAnswers.push_back(FileChoice{LUMBRA_DEMO_ROM, "demo.nes"});
        e->MenuOpen();
    }
};

// With idle skip on and off, frame skip 1 to 4.
class RewindExact : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(RewindExact, GoingBackGivesExactlyTheFramesOfBefore) {
    LUMBRA_NEEDS_DEMO();
    constexpr long kFrames = 300;
    const auto [idleSkip, skip] = GetParam();
    {
        {
            // The run without rewinding: each frame boundary's hash.
            std::vector<size_t> want(kFrames + 2);
            {
                Session plain(skip, idleSkip);
                plain.o.block = [&](Emu& e, int scanLine) {
                    if (scanLine != 8) return;
                    want.at(static_cast<size_t>(e.framesCounted())) = FrameHash(e);
                    if (e.framesCounted() >= kFrames) e.flags().Paused = true;
                };
                plain.Run();
            }
            // The same pads, rewound at random points by random numbers of frames.
            Session rewound(skip, idleSkip);
            std::mt19937 random(static_cast<unsigned>(skip * 2 + idleSkip));
            int stepsLeft = 0, rewinds = 0, checked = 0;
            long deepest = kFrames;
            rewound.o.block = [&](Emu& e, int scanLine) {
                if (scanLine != 8) return;
                const long frame = e.framesCounted();
                ASSERT_EQ(FrameHash(e), want.at(static_cast<size_t>(frame))) << "frame " << frame;
                ++checked;
                if (e.Rewinding()) {
                    deepest = std::min(deepest, frame);
                    if (--stepsLeft > 0) return;
                    // Let go holding what the script holds at that frame.
                    e.SetScriptPad(ScriptPad(frame));
                    e.SetRewinding(false);
                    return;
                }
                if (frame >= kFrames) {
                    e.flags().Paused = true;
                } else if (frame > 40 && random() % 45 == 0) {
                    e.SetRewinding(true);
                    stepsLeft = 1 + static_cast<int>(random() % 120);
                    ++rewinds;
                }
            };
            rewound.Run();
            EXPECT_GE(rewinds, 3);
            EXPECT_GT(checked, kFrames);
            EXPECT_LT(deepest, kFrames - 60);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IdleSkipAndFrameSkip, RewindExact,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3, 4)));

// A recording that runs while the user rewinds is cut back to the frame rewound to: replayed, it gives the
// session as it was played, rewind included.
TEST(Rewind, ARunningRecordingIsCutBackToTheFrameRewoundTo) {
    LUMBRA_NEEDS_DEMO();
    TempDir out;
    Session s(0, true);
    InputRecorder recorder(OpenForWriting(out.file("rec.txt")));
    s.e->StartRecording(&recorder);
    int steps = 0;
    s.o.block = [&](Emu& e, int scanLine) {
        if (scanLine != 8) return;
        const long frame = e.framesCounted();
        if (frame == 200 && !e.Rewinding() && steps == 0) {
            e.SetRewinding(true);
        } else if (e.Rewinding() && ++steps == 90) {
            e.SetScriptPad(0x80);  // right held from the frame rewound to (110) on
            e.SetRewinding(false);
        } else if (frame >= 300) {
            e.flags().Paused = true;
        }
    };
    s.o.frame = [](Emu& emu) {
        if (emu.framesCounted() < 110) emu.SetScriptPad(ScriptPad(emu.framesCounted()));
    };
    s.Run();
    s.e->StopRecording();
    ASSERT_TRUE(recorder.Finish(s.e->framesCounted()));
    const std::vector<uint8_t> bytes = ReadFile(out.file("rec.txt"));
    const std::string script(bytes.begin(), bytes.end());
    // Nothing of frames 111-200 as first played; from 110 on, right held until the end at 300.
    EXPECT_NE(script.find(",110:R,300:R"), std::string::npos) << script;
    for (long f = 111; f < 300; ++f) EXPECT_EQ(script.find(std::string(",").append(std::to_string(f)).append(":")), std::string::npos) << f;
}

}  // namespace
}  // namespace lumbra::test
