// The window on a real X server with no window manager (Xvfb), where nothing else gives it the keyboard.
// Skipped when xvfb-run or xdotool is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

bool Installed(const char* path) { return access(path, X_OK) == 0; }

TEST(XServer, TheWindowHasTheKeyboardAsSoonAsItIsShown) {
    if (!Installed("/usr/bin/xvfb-run") || !Installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool (Debian's xvfb and xdotool)";
    TempDir home;
    // No click, no window manager: the window with the keyboard focus is the one the program made active.
    const std::string script =
        "QT_QPA_PLATFORM=xcb \"$0\" --home \"$1\" & pid=$!\n"
        "xdotool search --sync --name '^Lumbra 32 0.17' >/dev/null\n"
        "sleep 1\n"
        "echo \"focus: $(xdotool getwindowfocus getwindowname 2>&1)\"\n"
        "kill $pid\n";
    const ProcessResult r = RunProgram("/usr/bin/xvfb-run",
                                       {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script, Lumbra32(),
                                        home.path().string()},
                                       60);
    EXPECT_NE(r.out.find("focus: Lumbra 32 0.17 Graywind"), std::string::npos) << r.out << r.err;
}

// A menu opened with Alt+F and closed with Escape must not keep the keyboard, nor may the menu bar after Alt
// pressed alone: the arrow pressed next reaches the game (the recording of the run shows it). A key rebound
// in section [Keys] reaches the game as well. F9 then takes two snapshots, numbered and as PNG as the
// settings say.
TEST(XServer, ArrowsAfterAMenuClosedWithEscapeReachTheGameAndF9TakesNumberedSnapshots) {
    if (!Installed("/usr/bin/xvfb-run") || !Installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool (Debian's xvfb and xdotool)";
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    home.WriteText("lumbra32.ini",
                   "[Options]\r\nSpeed Limit=Uses\r\nSnapshot Numbering=Uses\r\nSnapshot Format=PNG\r\n"
                   "[Keys]\r\nSelect=J\r\n");
    const std::string recording = home.file("pad.txt");
    const std::string script =
        "QT_QPA_PLATFORM=xcb \"$0\" --home \"$1\" --frames 420 --record-input \"$2\" \"$3\" & pid=$!\n"
        "xdotool search --sync --name '^Lumbra 32 0.17' >/dev/null\n"
        "sleep 0.8\n"
        "xdotool key alt+f; sleep 0.3; xdotool key Escape; sleep 0.3\n"
        "xdotool keydown Right; sleep 0.3; xdotool keyup Right\n"
        "xdotool key alt; sleep 0.3; xdotool keydown Left; sleep 0.3; xdotool keyup Left\n"
        "xdotool keydown j; sleep 0.3; xdotool keyup j\n"
        "xdotool key F9; sleep 0.2; xdotool key F9\n"
        "wait $pid\n";
    const ProcessResult r = RunProgram("/usr/bin/xvfb-run",
                                       {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script, Lumbra32(),
                                        home.path().string(), recording, LUMBRA_DEMO_ROM},
                                       60);
    const std::vector<uint8_t> bytes = ReadFile(recording);
    const std::string pad(bytes.begin(), bytes.end());
    EXPECT_NE(pad.find(":R,"), std::string::npos) << pad << r.err;
    EXPECT_NE(pad.find(":L,"), std::string::npos) << pad << r.err;  // after Alt alone too
    EXPECT_NE(pad.find(":A,"), std::string::npos) << pad << r.err;  // Select, rebound to J in [Keys]
    for (const char* name : {"snap001.png", "snap002.png"}) {
        const std::vector<uint8_t> png = ReadFile(home.file(name));
        ASSERT_GE(png.size(), 4u) << name;
        EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'})) << name;
    }
}

}  // namespace
}  // namespace lumbra::test
