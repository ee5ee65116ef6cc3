// The window on a real X server with no window manager (Xvfb), where nothing else gives it the keyboard.
// Skipped when xvfb-run or xdotool is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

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

}  // namespace
}  // namespace lumbra::test
