// File > Exit, Ctrl+Q and the window's close box end the program at once, from inside a running loop, with
// status 0 and nothing saved. Each ending runs in a child process of its own (a death test forks this
// program), since it ends the process it runs in.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "fixtures.h"
#include "ui_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps caches it never frees. A child that ends at once, from inside the window, still holds
// them when the leak check runs at its exit (some were made before RunAndEnd switched the checks off), and
// none of them is memory the program lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace lumbra::test {
namespace {

// Opens rom in a shown window and, from inside a yield of the loop the Open starts, presses "+" (a frame
// skip change that is not saved) and then ends the program the given way. Exits with 7 should the loop
// still run a second later, with 8 should it return at all.
[[noreturn]] void RunAndEnd(const std::string& home, const std::string& rom,
                            const std::function<void(MainWindow&)>& end) {
#if defined(__SANITIZE_ADDRESS__)
    // The program ends at once, with the window and the fonts it loaded still held: nothing there is lost
    // while the process runs, so the leak check at exit has nothing to say about this child.
    __lsan_disable();
#endif
    MainWindow w(home);
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) std::exit(6);
    QTimer::singleShot(20, &w, [&] {
        QTest::keyClick(&w, Qt::Key_Plus);
        std::fprintf(stderr, "ending with frame skip %d while a loop runs: %d\n", w.emu().flags().FrameSkip,
                     w.emu().flags().Running ? 1 : 0);
        end(w);
    });
    QTimer::singleShot(1000, &w, [] { std::exit(7); });
    w.AnswerNextOpen(rom);
    w.emu().MenuOpen();
    std::exit(8);
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(ProgramEnd, ExitCtrlQAndTheCloseBoxEndAtOnceWithStatus0AndSaveNothing) {
    // Each ending runs in a fresh run of this test program (the "threadsafe" style executes it again): a
    // child forked from a process whose Qt threads run can wait for ever on a lock one of them held. The
    // child runs the test from its start and finds the parent's folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kHomeVariable = "LUMBRA_PROGRAM_END_HOME";
    TempDir own;
    const char* inherited = std::getenv(kHomeVariable);
    if (inherited) std::filesystem::remove_all(own.path());  // the child: the parent's folder is used
    const std::string endHome = inherited ? inherited : own.path().string();
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);  // an endless JMP
    const std::string rom = endHome + "/idle.nes";
    if (!inherited) own.Write("idle.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
    // The cartridge is already first in File > Recent, so opening it stores nothing new: any change to the
    // file would come from the ending.
    const std::string ini =
        "[Options]\r\nResolution=256x240\r\nFrameskip=2\r\nCPU Cycles=100\r\n[Recent]\r\nFile1=" + rom + "\r\n";
    if (!inherited) own.WriteText("lumbra32.ini", ini);
    setenv(kHomeVariable, endHome.c_str(), 1);
    const auto iniPath = std::filesystem::path(endHome) / "lumbra32.ini";
    const auto written = std::filesystem::last_write_time(iniPath);
    const std::set<std::string> files = Names(endHome);

    const struct {
        const char* what;
        std::function<void(MainWindow&)> end;
    } ways[] = {
        {"File > Exit", [](MainWindow& w) { w.findChild<QAction*>("Menu_File_Exit")->trigger(); }},
        {"Ctrl+Q", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier); }},
        {"the close box", [](MainWindow& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EXIT(RunAndEnd(endHome, rom, way.end), ::testing::ExitedWithCode(0),
                    "ending with frame skip 3 while a loop runs: 1");
        const auto bytes = ReadFile(iniPath.string());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ini);
        EXPECT_EQ(std::filesystem::last_write_time(iniPath), written);
        EXPECT_EQ(Names(endHome), files) << "no snapshot, no settings written";
    }
}

}  // namespace
}  // namespace lumbra::test
