// What the desktop adds to the emulator's behaviour without touching what is drawn: Limit Speed (the frame
// deadlines and the wait), Scale to Window (where the scaled picture goes) and the stored menu options.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "emu_fixture.h"
#include "session/frame_pacer.h"
#include "automation/measured_run.h"
#include "desktop/beside_place.h"
#include "desktop/window_scale.h"

namespace lumbra::test {
namespace {

using namespace std::chrono_literals;
using TimePoint = FramePacer::TimePoint;
using std::chrono::nanoseconds;

// A clock that only moves when told; sleeping moves it to the end of the sleep (or by `step` at most, as
// when events wake the loop early).
struct FakeClock {
    TimePoint t{std::chrono::seconds(1000)};
    nanoseconds step = nanoseconds::max();
    int sleeps = 0;
    TimePoint now() const { return t; }
    void Sleep(nanoseconds d) {
        ++sleeps;
        t += std::min(d, step);
    }
    // One frame: the emulation takes `work`, then the frame waits for its deadline.
    TimePoint Frame(FramePacer& pacer, nanoseconds work) {
        t += work;
        const TimePoint deadline = pacer.NextDeadline(t);
        WaitUntil(deadline, [this] { return now(); }, [this](nanoseconds d) { Sleep(d); });
        return t;
    }
};

nanoseconds FramesAsNs(int64_t n) { return std::chrono::duration_cast<nanoseconds>(FramePacer::Frames(n)); }

TEST(FramePacer, SixHundredFramesTakeTenSecondsExactlyWithoutDrift) {
    for (nanoseconds work : {0ns, nanoseconds(3ms), nanoseconds(16ms)}) {
        SCOPED_TRACE(work.count());
        FakeClock clock;
        FramePacer pacer;
        const TimePoint first = clock.Frame(pacer, work);
        TimePoint previous = first;
        for (int n = 1; n <= 600; ++n) {
            const TimePoint at = clock.Frame(pacer, work);
            // Each frame ends on its own deadline: the n-th 1/60 s after the first, rounded down to the
            // clock's nanoseconds, so the intervals are 16,666,666 or 16,666,667 ns and never add up.
            ASSERT_EQ(at - first, FramesAsNs(n)) << n;
            const nanoseconds interval = at - previous;
            ASSERT_TRUE(interval == 16666666ns || interval == 16666667ns) << n;
            previous = at;
        }
        EXPECT_EQ(previous - first, 10s);
    }
}

TEST(FramePacer, AStallStartsAgainFromNowInsteadOfRacing) {
    FakeClock clock;
    FramePacer pacer;
    for (int n = 0; n < 10; ++n) clock.Frame(pacer, 1ms);
    clock.t += 500ms;  // a dialog was open
    const TimePoint resumed = clock.Frame(pacer, 1ms);
    TimePoint previous = resumed;
    for (int n = 1; n <= 30; ++n) {
        const TimePoint at = clock.Frame(pacer, 1ms);
        EXPECT_EQ(at - resumed, FramesAsNs(n)) << "no burst of frames to catch up: frame " << n;
        EXPECT_GE(at - previous, 16666666ns);
        previous = at;
    }
}

TEST(FramePacer, AFrameLateByLessThanAFrameKeepsTheSequence) {
    FakeClock clock;
    FramePacer pacer;
    const TimePoint first = clock.Frame(pacer, 0ns);
    clock.Frame(pacer, 0ns);
    clock.Frame(pacer, 25ms);  // 8.3 ms past its deadline: no wait, and the next deadline stays on the grid
    EXPECT_EQ(clock.t - first, FramesAsNs(1) + 25ms);
    EXPECT_EQ(clock.Frame(pacer, 0ns) - first, FramesAsNs(3));
    pacer.Restart();
    const TimePoint again = clock.Frame(pacer, 0ns);
    EXPECT_EQ(clock.Frame(pacer, 0ns) - again, FramesAsNs(1));
}

TEST(FramePacer, TheWaitLetsEventsRunUntilTheDeadlineAndNoLonger) {
    FakeClock clock;
    clock.step = 1ms;  // events wake the sleep every millisecond
    const TimePoint deadline = clock.t + 10ms + 300us;
    WaitUntil(deadline, [&] { return clock.now(); }, [&](nanoseconds d) {
        EXPECT_LE(d, 10ms + 300us);
        EXPECT_GT(d, 0ns);
        clock.Sleep(d);
    });
    EXPECT_EQ(clock.sleeps, 11);  // it went back to sleep after each wake-up, for what was left
    EXPECT_EQ(clock.t, deadline);
    // A deadline already passed does not sleep at all.
    WaitUntil(deadline - 1ns, [&] { return clock.now(); }, [&](nanoseconds) { ADD_FAILURE() << "slept"; });
}

TEST(FrameIntervals, MeanNinetyNinthPercentileAndMaximum) {
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    const struct {
        std::vector<double> values;
        IntervalSummary expected;
    } cases[] = {
        {{}, {0, 0, 0}},
        {{16.5}, {16.5, 16.5, 16.5}},
        {hundred, {50.5, 99, 100}},
        {{16, 16, 17, 40}, {22.25, 40, 40}},
    };
    for (const auto& c : cases) {
        const IntervalSummary got = SummarizeIntervals(c.values);
        EXPECT_DOUBLE_EQ(got.mean, c.expected.mean);
        EXPECT_DOUBLE_EQ(got.p99, c.expected.p99);
        EXPECT_DOUBLE_EQ(got.max, c.expected.max);
    }
}

TEST(ScaleToWindow, LargestWholeScaleCentredInTheClientArea) {
    const struct {
        int clientW, clientH, picW, picH;
        ScaledPlace expected;
    } cases[] = {
        {1280, 958, 256, 240, {3, 256, 119, 768, 720}},    // the height decides
        {1280, 960, 256, 240, {4, 128, 0, 1024, 960}},     // exactly four times as high
        {1280, 1024, 256, 240, {4, 128, 32, 1024, 960}},   // full screen
        {1280, 958, 512, 480, {1, 384, 239, 512, 480}},
        {2000, 300, 256, 240, {1, 872, 30, 256, 240}},     // the width would allow 7, the height only 1
        {511, 479, 256, 240, {1, 127, 119, 256, 240}},     // one pixel short of scale 2 each way
        {200, 100, 256, 240, {1, 0, 0, 256, 240}},         // smaller than the picture: the top-left stays in view
        {300, 100, 256, 240, {1, 22, 0, 256, 240}},        // narrower only in height
        {0, 0, 256, 240, {1, 0, 0, 256, 240}},
        {1280, 958, 0, 240, {1, 0, 0, 0, 0}},              // nothing to show
    };
    for (const auto& c : cases) {
        const ScaledPlace got = FitToClient(c.clientW, c.clientH, c.picW, c.picH);
        SCOPED_TRACE(std::to_string(c.clientW) + "x" + std::to_string(c.clientH) + " <- " + std::to_string(c.picW) +
                     "x" + std::to_string(c.picH));
        EXPECT_EQ(got.scale, c.expected.scale);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

TEST(ToolWindows, OpenBesideTheMainWindowAndNeverOverItsMenus) {
    const ScreenRect screen{0, 0, 1280, 1024};
    const struct {
        ScreenRect main;
        int belowMenus;
        ScreenPoint expected;
    } cases[] = {
        {{100, 50, 700, 600}, 90, {800, 50}},   // room on the right
        {{600, 50, 700, 600}, 90, {200, 50}},   // only on the left
        {{0, 0, 1280, 1024}, 50, {880, 50}},    // maximized: right edge, below the menu bar
        {{100, 900, 700, 600}, 940, {800, 324}},  // level with the main window, but kept on the screen
    };
    for (const auto& c : cases) {
        const ScreenPoint got = PlaceBeside(c.main, 400, 700, screen, c.belowMenus);
        EXPECT_EQ(got.x, c.expected.x) << c.main.left;
        EXPECT_EQ(got.y, c.expected.y) << c.main.left;
    }
    // Taller than the room below the menus: still below them.
    EXPECT_EQ(PlaceBeside({0, 0, 1280, 1024}, 400, 1000, screen, 50).y, 50);
}

TEST(ScaleToWindow, ADoubledPictureScalesInWholeScreenPixels) {
    const struct {
        int clientW, clientH, picW, picH;
        ScaledPlace expected;
    } cases[] = {
        {1280, 958, 512, 480, {3, 256, 119, 768, 720, 2}},  // 3/2: the frame three times over
        {1280, 960, 512, 480, {2, 128, 0, 1024, 960, 1}},   // four times over: a whole scale of the picture
        {600, 500, 512, 480, {1, 44, 10, 512, 480, 1}},     // never below 1:1
        {1280, 958, 640, 480, {3, 160, 119, 960, 720, 2}},
    };
    for (const auto& c : cases) {
        const ScaledPlace got = FitToClient(c.clientW, c.clientH, c.picW, c.picH, 2);
        SCOPED_TRACE(std::to_string(c.clientW) + "x" + std::to_string(c.clientH));
        EXPECT_EQ(got.scale, c.expected.scale);
        EXPECT_EQ(got.divisor, c.expected.divisor);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

// The three stored options: off without a settings file, flipped by their menu commands, written at once as
// "Uses"/"Nope", and read back (with their ticks) by the next start.
TEST_F(EmuTest, MenuOptionsAreStoredAtOnceAndReadBackAtTheNextStart) {
    const struct {
        const char* key;
        MenuItem item;
        void (Emu::*command)();
        bool (*value)(Emu&);
    } options[] = {
        {"Speed Limit", MenuItem::SpeedLimit, &Emu::MenuSpeedLimit, [](Emu& e) { return e.SpeedLimit(); }},
        {"Reset Vector", MenuItem::ResetVector, &Emu::MenuResetVector,
         [](Emu& e) { return e.machine().ResetUsesVector; }},
        {"Scale To Window", MenuItem::ScaleToWindow, &Emu::MenuScaleToWindow,
         [](Emu& e) { return e.ScaleToWindow(); }},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.key);
        std::filesystem::remove(home.file("lumbra32.ini"));
        tk.menuChecked.clear();
        Boot();
        EXPECT_FALSE(o.value(*emu));
        EXPECT_FALSE(tk.menuChecked.at(o.item));
        (emu.get()->*o.command)();
        EXPECT_TRUE(o.value(*emu));
        EXPECT_TRUE(tk.menuChecked[o.item]);
        EXPECT_EQ(emu->ini().ReadSetting("Options", o.key), "Uses");

        tk.menuChecked.clear();
        Boot();
        EXPECT_TRUE(o.value(*emu));
        EXPECT_TRUE(tk.menuChecked.at(o.item));
        (emu.get()->*o.command)();
        EXPECT_FALSE(o.value(*emu));
        EXPECT_FALSE(tk.menuChecked[o.item]);
        EXPECT_EQ(emu->ini().ReadSetting("Options", o.key), "Nope");
        // Only the exact "Uses" turns an option on.
        home.WriteText("lumbra32.ini", std::string("[Options]\r\n") + o.key + "=uses\r\n");
        Boot();
        EXPECT_FALSE(o.value(*emu));
    }
}

TEST_F(EmuTest, LimitSpeedAsksTheToolkitToPaceEveryCountedFrame) {
    for (bool limit : {false, true}) {
        SCOPED_TRACE(limit);
        obs = Observer{};
        tk.paces = 0;
        Boot(limit ? "[Options]\r\nSpeed Limit=Uses\r\nFrameskip=2\r\n" : "");
        int pacesAtFrames = 0;
        obs.frame = [&](Emu&) { pacesAtFrames += tk.paces == obs.frames; };
        obs.stopAfterFrames = 12;
        Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
        // Drawn and skipped frames alike; the pace comes before the frame is reported as counted.
        EXPECT_EQ(tk.paces, limit ? 12 : 0);
        EXPECT_EQ(pacesAtFrames, limit ? 12 : 0);
        // Switched off from the menu while running: the following frames are not paced.
        if (limit) {
            obs.frames = 0;
            obs.frame = [&](Emu& e) {
                if (obs.frames == 3) e.MenuSpeedLimit();
            };
            obs.stopAfterFrames = 10;
            emu->MenuStart();
            EXPECT_EQ(tk.paces, 12 + 3);
        }
    }
}

TEST_F(EmuTest, StartAtResetVectorTakesEffectAtTheNextReset) {
    // The reset vector leads to $C100, which counts; the start-up BRK leads to $C000, which stops at once.
    const PrgBuilder prg = PrgBuilder()
                               .At(0xC000, {0x4C, 0x00, 0xC0})
                               .At(0xC100, Count16())
                               .At(0xC106, {0x4C, 0x00, 0xC1})
                               .Brk(0xC000)
                               .Reset(0xC100);
    Boot();
    obs.stopAfterFrames = 2;
    Open(prg);
    EXPECT_EQ(Counter16(m()), 0);
    emu->MenuResetVector();
    EXPECT_EQ(Counter16(m()), 0);  // nothing changes before the next Open or Reset
    obs.frames = 0;
    emu->MenuReset();
    EXPECT_GT(Counter16(m()), 0);
}

TEST_F(EmuTest, SnapshotsNumberedAndAsPngWhenTheSettingsSaySoAndEachOneNamed) {
    const struct {
        const char* ini;
        std::vector<const char*> files;  // written by three snapshots in a row
    } cases[] = {
        {"", {"snap001.bmp", "snap001.bmp", "snap001.bmp"}},
        {"[Options]\r\nSnapshot Numbering=Uses\r\n", {"snap001.bmp", "snap002.bmp", "snap003.bmp"}},
        {"[Options]\r\nSnapshot Format=PNG\r\n", {"snap001.png", "snap001.png", "snap001.png"}},
        {"[Options]\r\nSnapshot Numbering=Uses\r\nSnapshot Format=PNG\r\n", {"snap001.png", "snap002.png", "snap003.png"}},
        {"[Options]\r\nSnapshot Numbering=uses\r\nSnapshot Format=png\r\n", {"snap001.bmp", "snap001.bmp", "snap001.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        TempDir folder;
        if (*c.ini) folder.WriteText("lumbra32.ini", c.ini);
        tk.statusMessages.clear();
        Emu e(tk, folder.path().string());
        e.Load();
        for (const char* name : c.files) {
            e.MenuSnapshot();
            ASSERT_FALSE(tk.statusMessages.empty());
            EXPECT_EQ(tk.statusMessages.back(), "Snapshot written to " + folder.file(name));
            const std::vector<uint8_t> bytes = ReadFile(folder.file(name));
            ASSERT_GT(bytes.size(), 8u);
            EXPECT_EQ(bytes[1], std::string(name).ends_with(".png") ? 'P' : 'M');
        }
    }
    EXPECT_TRUE(tk.messages.empty());
}

TEST_F(EmuTest, TheNextNumberedSnapshotTakesTheLowestFreeNumberAndNoneWhenAllAreTaken) {
    Boot("[Options]\r\nSnapshot Numbering=Uses\r\n");
    home.WriteText("snap001.bmp", "x");
    std::filesystem::create_directory(home.file("snap002.bmp"));  // a folder takes its name too
    std::filesystem::create_symlink("nowhere", home.file("snap003.bmp"));
    EXPECT_EQ(emu->SnapshotPath(), home.file("snap004.bmp"));
    std::filesystem::remove(home.file("snap001.bmp"));
    EXPECT_EQ(emu->SnapshotPath(), home.file("snap001.bmp"));
    for (int n = 1; n <= Emu::kMaxSnapshots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "snap%03d.bmp", n);
        if (!std::filesystem::exists(home.file(name)) && !std::filesystem::is_symlink(home.file(name)))
            home.WriteText(name, "");
    }
    EXPECT_EQ(emu->SnapshotPath(), "");
    emu->MenuSnapshot();
    ASSERT_EQ(tk.messages.size(), 1u);
    EXPECT_EQ(tk.messages[0].text, SnapshotsFullText(home.path().string()));
    EXPECT_TRUE(tk.statusMessages.empty());
}

TEST_F(EmuTest, ASnapshotThatCannotBeWrittenSaysSo) {
    Boot();
    std::filesystem::create_directory(home.file("snap001.bmp"));  // a folder where the picture should go
    emu->MenuSnapshot();
    ASSERT_EQ(tk.messages.size(), 1u);
    EXPECT_EQ(tk.messages[0], (Message{"The snapshot could not be written to " + home.file("snap001.bmp") + ".",
                                       kAppTitle, Icon::Critical}));
    std::filesystem::remove(home.file("snap001.bmp"));
    emu->MenuSnapshot();
    EXPECT_EQ(tk.messages.size(), 1u);  // written: nothing to say
    EXPECT_TRUE(std::filesystem::is_regular_file(home.file("snap001.bmp")));
}

}  // namespace
}  // namespace lumbra::test
