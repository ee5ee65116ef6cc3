// The desktop program as a child process (offscreen platform, inherited from the test program).
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

TEST(DesktopProgram, MeasuredRunPrintsTheBenchLineAndEnds) {
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    const auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "30", "--bench",
                                           LUMBRA_DEMO_ROM});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 30  seconds: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mips: "), std::string::npos) << r.out;
}

// "Speed Limit" = "Uses" paces the window's counted frames, which its measured run shows by the frame
// intervals it prints; the headless program never paces, whatever the settings say.
TEST(BothPrograms, SpeedLimitPacesOnlyTheWindow) {
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    home.WriteText("lumbra32.ini", "[Options]\r\nSpeed Limit=Uses\r\n");
    for (const bool headless : {false, true}) {
        std::vector<std::string> args = {"--home", home.path().string(), "--frames", "12", "--bench", LUMBRA_DEMO_ROM};
        if (headless) args.insert(args.begin(), "--headless");
        const auto r = RunProgram(Lumbra32(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("frames: 12  seconds: "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("frame intervals: mean ") != std::string::npos, !headless)
            << (headless ? "headless" : "window") << ": " << r.out;
    }
}

std::string ReadText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFile(path.string());
    return std::string(bytes.begin(), bytes.end());
}

// The window started on a folder, left until its settings file is there (at most ten seconds), then ended.
ProcessResult StartWindowBriefly(const TempDir& home) {
    const std::string script =
        "\"$0\" --home \"$1\" & pid=$!\n"
        "for i in $(seq 100); do [ -s \"$1/lumbra32.ini\" ] && break; sleep 0.1; done\n"
        "sleep 0.3; kill $pid; wait $pid 2>/dev/null; exit 0\n";
    return RunProgram("/bin/sh", {"-c", script, Lumbra32(), home.path().string()}, 60);
}

TEST(FirstStart, TheWindowWritesACompleteSettingsFileAndTheHeadlessProgramNone) {
    LUMBRA_NEEDS_DEMO();
    TempDir fresh;
    StartWindowBriefly(fresh);
    const std::string ini = ReadText(fresh.path() / "lumbra32.ini");
    for (const char* line : {"[Options]", "Resolution=512x480", "Doubble Buffer=Uses", "Use Mask=Uses",
                             "Dirty Retangle=Uses", "CPU Cycles=115", "Frameskip=0", "Speed Limit=Uses",
                             "Reset Vector=Uses", "Scale To Window=Uses"})
        EXPECT_NE(ini.find(std::string(line) + "\r\n"), std::string::npos) << line << " in:\n" << ini;

    TempDir headless;
    const auto r = RunProgram(Lumbra32(), {"--headless", LUMBRA_DEMO_ROM, "--home", headless.path().string(),
                                           "--frames", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(headless.path() / "lumbra32.ini"));
    // Nor does a measured run of the window, which measures the folder as it is (its Recent list is all it
    // stores).
    const auto m = RunProgram(Lumbra32(), {"--home", headless.path().string(), "--frames", "2", LUMBRA_DEMO_ROM});
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(ReadText(headless.path() / "lumbra32.ini").find("[Options]"), std::string::npos);
}

TEST(FirstStart, AnExistingFileIsReadAsItIs) {
    TempDir home;
    // Without any of the new keys: nothing is added, so it keeps reading as it always has.
    const std::string stored = "[Options]\r\nResolution=256x240\r\n";
    home.WriteText("lumbra32.ini", stored);
    const std::string script =
        "\"$0\" --home \"$1\" & pid=$!\n"
        "sleep 1; kill $pid; wait $pid 2>/dev/null; exit 0\n";
    RunProgram("/bin/sh", {"-c", script, Lumbra32(), home.path().string()}, 60);
    EXPECT_EQ(ReadText(home.path() / "lumbra32.ini"), stored);
}

TEST(BothPrograms, ActOnTheRunOptions) {
    // At $C000: strobe the pad, store the first two buttons' reads (64 released, 65 held) at $0300/$0301,
    // loop. A reset vector of $C000 and a BRK vector of $C020 (an idle loop) show which start was taken.
    PrgBuilder prg;
    prg.At(0xC000, {0xA9, 0x01, 0x8D, 0x16, 0x40, 0xAD, 0x16, 0x40, 0x8D, 0x00, 0x03, 0xAD, 0x16, 0x40, 0x8D,
                    0x01, 0x03, 0x4C, 0x00, 0xC0});
    prg.At(0xC020, {0x4C, 0x20, 0xC0}).Reset(0xC000).Brk(0xC020);
    TempDir dir;
    const std::string rom = dir.Write("pad.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
    struct Case {
        std::vector<std::string> start;
        uint8_t first, second;
    };
    const Case cases[] = {
        {{}, 0, 0},                                   // the start-up BRK at $0000 into the idle loop: nothing stored
        {{"--pc", "C000"}, 64, 65},                   // Z held from frame 0 and released at 3, X from 3 on
        {{"--reset-vector"}, 64, 65},
    };
    for (const bool headless : {false, true}) {
        for (const Case& c : cases) {
            std::vector<std::string> args = {"--home", dir.path().string(), "--frames", "5", "--input", "0:Z,3:X",
                                             "--trace", dir.file("trace.txt"), "--dump-ram", dir.file("ram.bin"),
                                             "--snapshot", dir.file("shot.bmp"), rom};
            if (headless) args.insert(args.begin(), "--headless");
            args.insert(args.end(), c.start.begin(), c.start.end());
            const auto r = RunProgram(Lumbra32(), args);
            const std::string which = (headless ? "headless " : "desktop ") + (c.start.empty() ? "" : c.start[0]);
            ASSERT_EQ(r.status, 0) << which << r.err;
            const auto ram = ReadFile(dir.file("ram.bin"));
            ASSERT_EQ(ram.size(), 2048u) << which;
            EXPECT_EQ(ram[0x300], c.first) << which;
            EXPECT_EQ(ram[0x301], c.second) << which;
            EXPECT_EQ(ReadFile(dir.file("shot.bmp")).size(), 54u + 256 * 3 * 240) << which;
            const auto trace = ReadFile(dir.file("trace.txt"));
            EXPECT_EQ(std::string(trace.begin(), trace.begin() + 4), c.start.empty() ? "0000" : "C000") << which;
        }
    }
}

TEST(DesktopProgram, WithoutADisplayItSaysSoAndExitsWith64) {
    // No X11 or Wayland display and no platform chosen by name: one line, instead of Qt's abort.
    // The same with Qt's X11 platform named, which needs a display too.
    for (const char* platform : {"", "xcb"}) {
        const auto r = RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                   std::string("QT_QPA_PLATFORM=") + platform, Lumbra32()});
        EXPECT_EQ(r.status, 64) << platform;
        EXPECT_EQ(r.err, "lumbra32: no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n") << platform;
    }
    const auto headless = RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                                      "QT_QPA_PLATFORM", Lumbra32(), "--headless", "absent.nes"});
    EXPECT_EQ(headless.status, 2) << "--headless needs no display: " << headless.err;
}

TEST(DesktopProgram, ALostTraceIsNamedAndGivesStatus1) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    TempDir dir;
    PrgBuilder idle;
    idle.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::vector<uint8_t> chr(8192, 0);
    const auto r = RunProgram(Lumbra32(), {"--home", dir.path().string(), "--frames", "2", "--trace", "/dev/full",
                                           dir.Write("idle.nes", MakeInes(idle.bytes(), chr))});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumbra32: cannot write /dev/full\n"), std::string::npos) << r.err;
}

TEST(DesktopProgram, AMeasuredRunNeverWaitsOnABox) {
    // Each would show a modal box and wait for a click; a run with --frames prints it on stderr instead and
    // ends with the status the headless program gives.
    TempDir dir;
    PrgBuilder idle;
    idle.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string rom = dir.Write("idle.nes", MakeInes(idle.bytes(), std::vector<uint8_t>(8192, 0)));
    const struct {
        const char* what;
        bool unreadableSettings;
        std::string rom;
        int status;
        std::string says;
    } cases[] = {
        {"a settings file that cannot be read", true, rom, 3,
         "Deu Pau, magr\xc3\xa3o: There is an error in your INI file, please verify !\n"},
        {"a cartridge that cannot be opened", false, dir.file("missing.nes"), 2,
         "Lumbra32: You must load a ROM First !!!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        // A folder in the settings file's place cannot be read, even by the superuser.
        if (c.unreadableSettings) std::filesystem::create_directory(home.path() / "lumbra32.ini");
        const auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "2", c.rom}, 30);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(DesktopProgram, BadUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {{{"--frames", "x", "a.nes"}, "bad --frames"},
                          {{"--bench"}, "need a ROM"},
                          {{"--trace", "", "a.nes"}, "needs a file name"},
                          {{"--frames", "99999999999999999999", "a.nes"}, "bad --frames"},
                          {{"--nope"}, "unknown option"},
                          {{"a.nes", "b.nes"}, "more than one ROM"}};
    for (const Case& c : cases) {
        const auto r = RunProgram(Lumbra32(), c.args);
        EXPECT_EQ(r.status, 64) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace lumbra::test
