// Recording in the window and replaying headless; the debug tools window; a breakpoint reached in the window.
#include <gtest/gtest.h>

#include <QMenuBar>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "demo_cartridge.h"
#include "session/input_recorder.h"
#include "process.h"
#include "ui/debug_tools_window.h"
#include "ui/debugger_window.h"
#include "ui_support.h"
#include "video/bmp_writer.h"

namespace lumbra::test {
namespace {

QAction* Find(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }

// Answers the next file dialog by typing a name into it.
void TypeIntoFileDialog(const std::string& name) {
    WhenModal<QFileDialog>([name](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(name));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

std::vector<uint8_t> Ram(const Machine& m) {
    std::vector<uint8_t> ram(0x800);
    for (int i = 0; i < 0x800; ++i) ram[i] = static_cast<uint8_t>(m.CpuMem[i] & 0xFF);
    return ram;
}

// Keys posted to the window in the middle of given frames, as a person's key presses arrive: during a
// yield between two blocks. Pauses the run after `frames` frames.
class Player : public RunObserver {
public:
    struct Press {
        long frame;
        Qt::Key key;
        bool down;
    };
    Player(QWidget* window, long frames, std::vector<Press> presses)
        : window_(window), limit_(frames), presses_(std::move(presses)) {}
    void LoopEntered(Emu& e) override {
        if (frames_ >= limit_) e.flags().Paused = true;
    }
    void FrameCounted(Emu& e) override {
        if (++frames_ >= limit_) e.flags().Paused = true;
    }
    void BlockDone(Emu&, int scanLine) override {
        if (scanLine != 96) return;
        for (const Press& p : presses_) {
            if (p.frame != frames_) continue;
            QCoreApplication::postEvent(window_, new QKeyEvent(p.down ? QEvent::KeyPress : QEvent::KeyRelease, p.key,
                                                               Qt::NoModifier));
        }
    }

private:
    QWidget* window_;
    long limit_, frames_ = 0;
    std::vector<Press> presses_;
};

TEST(RecordInput, APlayedSessionReplaysHeadlessToTheSameRamAndPicture) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    const std::string rec = s.home.file("session.txt");
    TypeIntoFileDialog(rec);
    Find(*s.window, "mnuRecordInput")->trigger();
    ASSERT_TRUE(Find(*s.window, "mnuStopRecording")->isEnabled());
    EXPECT_FALSE(Find(*s.window, "mnuRecordInput")->isEnabled());

    // Start the game, run left, then right while dashing.
    constexpr long kFrames = 400;
    Player player(s.window.get(), kFrames,
                  {{20, Qt::Key_S, true},
                   {23, Qt::Key_S, false},
                   {60, Qt::Key_Left, true},
                   {140, Qt::Key_Left, false},
                   {141, Qt::Key_Right, true},
                   {170, Qt::Key_Z, true},
                   {260, Qt::Key_Z, false},
                   {300, Qt::Key_Right, false},
                   {301, Qt::Key_X, true},
                   {340, Qt::Key_X, false}});
    s.emu().SetObserver(&player);
    s.window->OpenFile(DemoRom());
    s.emu().SetObserver(nullptr);
    Find(*s.window, "mnuStopRecording")->trigger();
    EXPECT_TRUE(Find(*s.window, "mnuRecordInput")->isEnabled());
    ASSERT_EQ(s.emu().framesCounted(), kFrames);

    const auto script = ReadFile(rec);
    const std::string text(script.begin(), script.end());
    EXPECT_EQ(text.rfind("0:-,21:S,24:-,61:L,141:-,142:R,171:ZR,", 0), 0u) << text;
    EXPECT_NE(text.find(",400:-\n"), std::string::npos) << text;

    const std::string ram = s.home.file("window.bin"), shot = s.home.file("window.bmp");
    const PicturePlace& p = s.emu().picturePlace();
    ASSERT_TRUE(WriteBmp(s.emu().screens().Pant[0], p.width, p.height, shot.c_str()));
    const std::vector<uint8_t> windowRam = Ram(s.emu().machine());
    // The game was played: the player moved from where a new game puts it.
    EXPECT_NE(windowRam[0x16], 120);

    const std::string ram2 = s.home.file("replay.bin"), shot2 = s.home.file("replay.bmp");
    std::string at = "@";
    at += rec;
    const auto r = RunProgram(Lumbra32(), {"--headless", DemoRom(), "--home", s.home.path().string(), "--frames",
                                           std::to_string(kFrames), "--input", at, "--dump-ram", ram2, "--snapshot",
                                           shot2});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(ram2), windowRam);
    EXPECT_EQ(ReadFile(shot2), ReadFile(shot));
}

TEST(RecordInput, RefusedWithAMessageWhenTheFileCannotBeMadeOrARecordingRuns) {
    ShownWindow s;
    InputRecorder commandLine(CFile(s.home.file("cli.txt").c_str(), "w"));
    const struct {
        std::string file;
        bool otherRecording;
        const char* says;
    } cases[] = {
        {s.home.file("no/such/folder/rec.txt"), false, "The input cannot be recorded to "},
        {s.home.file("rec.txt"), true, "The input is being recorded already (--record-input)."},
    };
    for (const auto& c : cases) {
        if (c.otherRecording) s.emu().StartRecording(&commandLine);
        QString text;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        EXPECT_FALSE(s.window->StartRecording(c.file)) << c.says;
        EXPECT_TRUE(text.startsWith(c.says)) << text.toStdString();
        EXPECT_TRUE(Find(*s.window, "mnuRecordInput")->isEnabled());
        EXPECT_FALSE(Find(*s.window, "mnuStopRecording")->isEnabled());
    }
    EXPECT_EQ(s.emu().StopRecording(), &commandLine);
}

// INX, JMP $C000, entered through the start-up BRK.
std::string CounterRom(const TempDir& dir) {
    return dir.Write("counter.nes",
                     MakeInes(PrgBuilder().At(0xC000, {0xE8, 0x4C, 0x00, 0xC0}).Brk(0xC000).bytes(),
                              std::vector<uint8_t>(8192, 0x0F)));
}

TEST(DebugTools, OpenBelowTheMainWindowsMenuBar) {
    ShownWindow s;
    Find(*s.window, "mnuDebugTools")->trigger();
    QWidget* tools = s.window->debugTools();
    ASSERT_TRUE(WaitFor([&] { return tools->isVisible(); }));
    // The maximized main window leaves no room beside it: the tools go below its menu bar.
    const int menusEnd = s.window->menuBar()->mapToGlobal(QPoint(0, s.window->menuBar()->height())).y();
    EXPECT_GE(tools->frameGeometry().top(), menusEnd);
}

TEST(DebugTools, BreakpointReachedInTheWindowOpensTheDebuggerThere) {
    ShownWindow s;
    Find(*s.window, "mnuDebugTools")->trigger();
    DebugToolsWindow* tools = s.window->debugTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_FALSE(tools->AddBreakpoint("12345"));
    EXPECT_TRUE(tools->AddBreakpoint("$c001"));
    ASSERT_EQ(tools->breakpointList()->count(), 1);
    EXPECT_EQ(tools->breakpointList()->item(0)->text(), "$C001");

    // Polled from a timer, which runs in the loop's yields (the debugger's wait included).
    QString shown;
    bool visible = false;
    int x = -1;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!s.window->debugger() || !s.window->debugger()->isVisible()) return;
        poll.stop();
        visible = true;
        shown = s.window->debugger()->disa()->toPlainText();
        x = s.emu().machine().RegX;
        s.emu().flags().Paused = true;
        s.emu().breakpoints().Clear();
        s.window->debugger()->button(3)->click();  // Close
    });
    poll.start();
    s.window->OpenFile(CounterRom(s.home));
    ASSERT_TRUE(visible);
    EXPECT_EQ(shown.split('\n').value(3).left(25), "C001 4C 00 C0 : JMP $C000") << shown.toStdString();
    EXPECT_EQ(x, 1);  // one INX ran before the JMP
}

// The demo's own names (its debug file lies beside it): breakpoints, watchpoints, Go to and the disassembly;
// a watch reached in the window opens the debugger after the write and says what was hit.
TEST(DebugTools, TheProgramsNamesAndAWatchReachedInTheWindow) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    Find(*s.window, "mnuDebugTools")->trigger();
    DebugToolsWindow* tools = s.window->debugTools();
    ASSERT_NE(tools, nullptr);

    QString status, disassembly;
    int32_t pc = -1;
    int frameLo = -1;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!s.window->debugger() || !s.window->debugger()->isVisible()) return;
        poll.stop();
        tools->Refresh();
        status = tools->watchStatus()->text();
        tools->findChild<QTabWidget*>()->setCurrentIndex(3);
        disassembly = tools->disassemblyText()->toPlainText();
        pc = s.emu().machine().RegPC;
        frameLo = s.emu().machine().CpuMem[0x18];
        s.emu().flags().Paused = true;
        s.emu().watchpoints().Clear();
        s.window->debugger()->button(3)->click();  // Close
    });
    // Names come with the cartridge: added before the run they would be hexadecimal only, so the first
    // Open loads them and stops at once.
    StopAfter stop(1);
    s.emu().SetObserver(&stop);
    s.window->OpenFile(DemoRom());
    s.emu().SetObserver(nullptr);
    EXPECT_TRUE(tools->AddBreakpoint("main"));
    EXPECT_EQ(tools->breakpointList()->item(0)->text(), "$C047  main");
    EXPECT_FALSE(tools->AddBreakpoint("no_such_name"));
    s.emu().breakpoints().Clear();
    EXPECT_FALSE(tools->AddWatchpoint(WatchKind::Write, "no_such_name"));
    EXPECT_TRUE(tools->watchStatus()->text().startsWith("Not added: unknown name")) << tools->watchStatus()->text().toStdString();
    ASSERT_TRUE(tools->AddWatchpoint(WatchKind::Write, "frame_lo if [frame_lo] == 3"));
    ASSERT_EQ(tools->watchpointList()->count(), 1);
    EXPECT_EQ(tools->watchpointList()->item(0)->text().toStdString(), "write     $0018 (frame_lo) if [frame_lo] == 3   hits: 0");
    tools->findChild<QTabWidget*>()->setCurrentIndex(1);
    EXPECT_TRUE(tools->JumpTo("frame_lo+$100"));
    EXPECT_EQ(tools->memoryTopRow(), 0x11);

    poll.start();
    s.emu().MenuStart();
    ASSERT_NE(pc, -1) << "the watch did not stop the run";
    EXPECT_EQ(frameLo, 3);  // stopped after the write
    EXPECT_TRUE(status.startsWith("Stopped: write $03 to $0018 (frame_lo) at $C")) << status.toStdString();
    EXPECT_TRUE(disassembly.contains(QString("> %1 ").arg(pc, 4, 16, QChar('0')).toUpper())) << disassembly.toStdString();
    EXPECT_TRUE(disassembly.contains(".s:")) << disassembly.toStdString();
}

TEST(DebugTools, BreakpointsMemoryPicturesAndTrace) {
    ShownWindow s;
    Find(*s.window, "mnuDebugTools")->trigger();
    DebugToolsWindow* tools = s.window->debugTools();
    ASSERT_NE(tools, nullptr);

    // The list edits the emulator's breakpoints: the tick enables, Remove removes.
    tools->AddBreakpoint("8000");
    tools->AddBreakpoint("FFFA");
    QListWidget* list = tools->breakpointList();
    ASSERT_EQ(list->count(), 2);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(s.emu().breakpoints().Hit(0x8000));
    EXPECT_TRUE(s.emu().breakpoints().Hit(0xFFFA));
    list->setCurrentRow(1);
    tools->RemoveSelectedBreakpoint();
    EXPECT_EQ(s.emu().breakpoints().list().size(), 1u);
    s.emu().breakpoints().Clear();

    // A trace of the first frames in the --trace form; the loop's end refreshes the views.
    const std::string trace = s.home.file("trace.txt");
    ASSERT_TRUE(tools->StartTrace(QString::fromStdString(trace)));
    StopAfter stop(2);
    s.emu().SetObserver(&stop);
    s.window->OpenFile(CounterRom(s.home));
    s.emu().SetObserver(nullptr);
    tools->StopTrace();
    EXPECT_FALSE(tools->traceBox()->isChecked());
    const auto bytes = ReadFile(trace);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("0000  00        BRK            A:00 X:00 Y:00 P:00 SP:00 CYC:0\n"
                         "C000  E8        INX            A:00 X:00 Y:00 P:14 SP:FD CYC:7\n",
                         0),
              0u)
        << text.substr(0, 200);

    // Memory: hex rows with ASCII, read again when the emulation pauses; jump to an address; PpuMem ends at
    // $3FFF.
    tools->findChild<QTabWidget*>()->setCurrentIndex(1);
    tools->ShowSpace(MemorySpace::Cpu);
    s.emu().machine().CpuMem[0x0301] = 'H';
    s.emu().machine().CpuMem[0x0302] = 'i';
    EXPECT_FALSE(tools->memoryText()->toPlainText().contains(".Hi."));
    StopAfter pause(3);
    s.emu().SetObserver(&pause);
    s.emu().MenuStart();
    s.emu().SetObserver(nullptr);
    const QStringList rows = tools->memoryText()->toPlainText().split('\n');
    ASSERT_EQ(rows.size(), 4096);
    EXPECT_EQ(rows[0x30].toStdString(), "0300  00 48 69 00 00 00 00 00 00 00 00 00 00 00 00 00  .Hi.............");
    EXPECT_EQ(rows[0xC00].left(14).toStdString(), "C000  E8 4C 00");
    EXPECT_TRUE(tools->JumpTo("C000"));
    EXPECT_EQ(tools->memoryTopRow(), 0xC00);
    EXPECT_FALSE(tools->JumpTo("zz"));
    tools->ShowSpace(MemorySpace::Ppu);
    EXPECT_EQ(tools->memoryText()->toPlainText().split('\n').size(), 1024);
    EXPECT_FALSE(tools->JumpTo("4000"));

    // Pictures at 2x: every tile picture, and the name table as the renderer draws it (all cells tile 0,
    // whose rows are 0x0F in both planes: the left half of each tile black, the right half white).
    auto* tabs = tools->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tools->tilePicture(i).size(), QSize(256, 256)) << i;
    const QImage& names = tools->nameTablePicture();
    ASSERT_EQ(names.size(), QSize(512, 480));
    const Surface& tile = s.emu().screens().Pat[0];
    EXPECT_EQ(names.pixel(2 * 1, 2 * 1), tile.Point(1, 1));
    EXPECT_EQ(names.pixel(2 * 6 + 1, 2 * 3 + 1), tile.Point(6, 3));
    EXPECT_NE(tile.Point(1, 1), tile.Point(6, 1));
}

}  // namespace
}  // namespace lumbra::test

namespace lumbra::test {
namespace {

// The window runs test programs as the headless program does, and ends with their result.
TEST(DesktopProgram, TestProgramsInTheWindow) {
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    const std::string roms = LUMBRA_PROTOCOL_ROMS;
    auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--test-rom", "--frames", "60",
                                     roms + "/status_fail.nes"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("failed: #2\nthe sum was 5\n"), std::string::npos) << r.out;
    r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--exit-on-write", "4019", "--print-port", "4018",
                                roms + "/port_pass.nes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("all 4 checks passed\n"), std::string::npos) << r.out;
}

// The window takes the same self-checks and breakpoints as the headless program (offscreen, as a child).
TEST(DesktopProgram, ExpectationsAndBreakpointsInTheWindow) {
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    const std::string ram = home.file("ram.bin");
    auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "20", "--dump-ram", ram, DemoRom()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = ReadFile(ram);
    ASSERT_EQ(bytes.size(), 2048u);
    char same[16], other[16];
    std::snprintf(same, sizeof same, "0018=%02X", bytes[0x18]);
    std::snprintf(other, sizeof other, "0018=%02X", (bytes[0x18] + 1) & 0xFF);
    r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "20", "--expect-ram", same, DemoRom()});
    EXPECT_EQ(r.status, 0) << r.err;
    r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "20", "--expect-ram", other, DemoRom()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumbra32: ram differs: $0018 expected "), std::string::npos) << r.err;
    // The command line's recording, in the window: nothing pressed, and the frame where it stopped.
    const std::string rec = home.file("rec.txt");
    r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "20", "--record-input", rec, DemoRom()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto script = ReadFile(rec);
    EXPECT_EQ(std::string(script.begin(), script.end()), "0:-,20:-\n");
    // The start-up BRK enters the cartridge through $FFFE; a breakpoint at $0000 is reached at once.
    r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "20", "--break", "0", DemoRom()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("break at $0000 after 0 frames\n"), std::string::npos) << r.out;
}

TEST(WindowOutputs, RecordInputAndTraceToFileRefuseAFileInUse) {
    ShownWindow s;
    const std::string rom = CounterRom(s.home);
    StopAfter stop(1);
    s.emu().SetObserver(&stop);
    s.window->OpenFile(rom);
    s.emu().SetObserver(nullptr);
    s.emu().ini().WriteSetting("Options", "Speed Limit", "Nope");
    const std::string golden = s.home.WriteText("golden.txt", "C000  E8        INX\n");
    s.window->SetCommandLineFiles({{"--compare-trace", golden, false}});
    Find(*s.window, "mnuDebugTools")->trigger();
    DebugToolsWindow* tools = s.window->debugTools();
    ASSERT_NE(tools, nullptr);

    const std::string settings = s.home.file("lumbra32.ini");
    const auto before = std::make_pair(ReadFile(rom), ReadFile(settings));
    const struct {
        bool trace;  // Trace to File, else Record Input
        std::string file;
        std::string says;
    } cases[] = {
        {false, rom, "Record Input and the cartridge name the same file"},
        {false, s.home.path().string() + "/./lumbra32.ini", "Record Input and the settings file name the same file"},
        {false, golden, "Record Input and --compare-trace name the same file"},
        {true, rom, "Trace to File and the cartridge name the same file"},
        {true, settings, "Trace to File and the settings file name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QString text;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        const bool started = c.trace ? tools->StartTrace(QString::fromStdString(c.file)) : s.window->StartRecording(c.file);
        EXPECT_FALSE(started);
        EXPECT_TRUE(text.startsWith(QString::fromStdString(c.says))) << text.toStdString();
    }
    EXPECT_EQ(std::make_pair(ReadFile(rom), ReadFile(settings)), before);
    EXPECT_EQ(ReadFile(golden).size(), 20u);

    // The window's two outputs may not share a file either.
    const std::string rec = s.home.file("rec.txt");
    ASSERT_TRUE(s.window->StartRecording(rec));
    QString text;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    EXPECT_FALSE(tools->StartTrace(QString::fromStdString(rec)));
    EXPECT_TRUE(text.startsWith("Trace to File and Record Input name the same file")) << text.toStdString();
    s.window->StopRecording();
}

}  // namespace
}  // namespace lumbra::test
