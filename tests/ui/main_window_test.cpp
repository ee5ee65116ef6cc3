// The main window: caption, menus and their states, status panels, skins, the dialogs it opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ui/debugger_window.h"
#include "ui/keys_window.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

// Looks an action up by its object name, not its caption, and gives null when there is none. The
// tests depend on these names staying as they are.
QAction* Find(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }

TEST(MainWindow, CaptionBackgroundAndMaximized) {
    ShownWindow s;
    EXPECT_EQ(s.window->windowTitle(), "Lumbra 32 0.17 Graywind");
    // The state is a set of flags, so the maximized bit is masked out instead of comparing the
    // whole value.
    EXPECT_TRUE(s.window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(s.window->centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST(MainWindow, MenusCaptionsAndShortcuts) {
    ShownWindow s;
    QStringList titles;
    for (QAction* a : s.window->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Emulation", "View", "&Help"}));

    struct Entry {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Entry entries[] = {
        {"Menu_File_Open", "&Open", "Ctrl+O"},  {"mnutakeSnap", "Take Snapshot", "F9"},
        {"Menu_File_Exit", "&Exit", "Ctrl+Q"},  {"Menu_Emu_Start", "&Start", "F5"},
        {"Menu_Emu_Pause", "&Pause", "F7"},     {"Menu_Emu_Reset", "&Reset", ""},
        {"Menu_Emu_Stop", "Stop", "F12"},       {"mnuOpt", "Options", ""},
        {"mnuskin", "Skin", ""},                {"mnuskinload", "Load...", ""},
        {"skindef", "Lumbra 32 (Default)", ""}, {"Menu_Emu_Debugg", "&Debugger", ""},
        {"Menu_Help_Keys", "&Keys", ""},        {"Menu_Help_About", "&About", ""},
        {"mnuResetVector", "Start at &Reset Vector", ""},
        {"mnuSpeedLimit", "Limit &Speed (60 fps)", ""},
        {"mnuScaleToWindow", "Scale to &Window", ""},
        {"mnuFullScreen", "&Full Screen", "F11"},
        {"mnuRecordInput", "Record &Input...", ""},
        {"mnuStopRecording", "Stop &Recording", ""},
        {"mnuDebugTools", "Debug &Tools", ""},
        {"mnuRewind", "Re&wind", ""},
        {"mnuRunAheadOff", "&Off", ""},
        {"mnuRunAhead1", "&1 frame", ""},
        {"mnuRunAhead2", "&2 frames", ""},
        {"mnuControls", "Controls...", ""},
    };
    for (const Entry& e : entries) {
        QAction* a = Find(*s.window, e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->text(), e.caption) << e.name;
        EXPECT_EQ(a->shortcut().toString(), e.shortcut) << e.name;
    }
    for (const char* name : {"Menu_Emu_Pause", "mnuResetVector", "mnuSpeedLimit", "mnuScaleToWindow", "mnuFullScreen",
                             "mnuRewind", "mnuRunAheadOff", "mnuRunAhead1", "mnuRunAhead2"})
        EXPECT_TRUE(Find(*s.window, name)->isCheckable()) << name;
    // Order within the menus, separators included (an empty text marks a separator).
    auto texts = [](QMenu* m) {
        QStringList t;
        for (QAction* a : m->actions()) t << (a->isSeparator() ? QString() : a->text());
        return t;
    };
    const QList<QAction*> bar = s.window->menuBar()->actions();
    EXPECT_EQ(texts(bar[0]->menu()), QStringList({"&Open", "Rece&nt", "Take Snapshot", "Record &Input...", "Stop &Recording", "", "&Exit"}));
    EXPECT_EQ(texts(bar[1]->menu()), QStringList({"&Start", "&Pause", "&Reset", "Stop", "", "Start at &Reset Vector",
                                                  "Limit &Speed (60 fps)", "Re&wind", "Run &Ahead", "", "Save S&tate", "Loa&d State"}));
    EXPECT_EQ(texts(bar[2]->menu()),
              QStringList({"Options", "Controls...", "Skin", "", "&Debugger", "Debug &Tools", "", "Scale to &Window", "&Full Screen"}));
    EXPECT_EQ(texts(bar[3]->menu()), QStringList({"&Keys", "&About"}));
}

// The expected state of the Start, Pause and Reset entries. The tick of Pause is kept apart from
// its enabling because the two change independently.
struct States {
    bool start, pause, pauseChecked, reset;
};

void ExpectStates(MainWindow& w, States want, const char* when) {
    EXPECT_EQ(Find(w, "Menu_Emu_Start")->isEnabled(), want.start) << when;
    EXPECT_EQ(Find(w, "Menu_Emu_Pause")->isEnabled(), want.pause) << when;
    EXPECT_EQ(Find(w, "Menu_Emu_Pause")->isChecked(), want.pauseChecked) << when;
    EXPECT_EQ(Find(w, "Menu_Emu_Reset")->isEnabled(), want.reset) << when;
}

// Follows the entries through three stages: nothing loaded, a ROM loaded but not started, and a
// run that has ended. Start is enabled in the middle stage alone; Pause and Reset are enabled
// after the run.
TEST(MainWindow, MenuStatesOverStartLayoutAndRun) {
    ShownWindow s;
    ExpectStates(*s.window, {false, false, false, false}, "start-up");
    EXPECT_TRUE(Find(*s.window, "Menu_File_Open")->isEnabled());

    LUMBRA_NEEDS_DEMO();
    s.emu().OpenRom({DemoRom(), "demo.nes"});
    ASSERT_TRUE(s.emu().cart().RomLoaded);
    ExpectStates(*s.window, {true, false, false, false}, "laid out");

    // The observer ends the loop after three frames. The trigger returns when the loop has
    // stopped, so the count and the menu states can be checked at once.
    StopAfter stop(3);
    s.emu().SetObserver(&stop);
    Find(*s.window, "Menu_Emu_Start")->trigger();
    // The observer is a local declared after the window, so it is destroyed first; taking it off
    // here keeps the emulator from holding a pointer to a dead object.
    s.emu().SetObserver(nullptr);
    EXPECT_EQ(stop.frames, 3);
    ExpectStates(*s.window, {false, true, false, true}, "after a run");
}

TEST(MainWindow, PauseEntryPausesAndResumesOnce) {
    ShownWindow s;
    LUMBRA_NEEDS_DEMO();
    s.emu().OpenRom({DemoRom(), "demo.nes"});
    QAction* pause = Find(*s.window, "Menu_Emu_Pause");
    StopAfter never(1L << 40);
    s.emu().SetObserver(&never);
    // Chosen while the loop runs (inside one of its yields): the loop stops at the end of its block.
    QTimer::singleShot(10, pause, [pause] { pause->trigger(); });
    s.emu().MenuStart();
    EXPECT_TRUE(s.emu().flags().Paused);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_EQ(never.entries, 1);  // setting the tick from the command did not run the command again
    // The status bar says so while it lasts, and that a recording runs.
    EXPECT_TRUE(s.window->stateLabel()->isVisibleTo(s.window.get()));
    EXPECT_EQ(s.window->stateLabel()->text(), "Paused");
    ASSERT_TRUE(s.window->StartRecording((s.home.path() / "pad.txt").string()));
    EXPECT_EQ(s.window->stateLabel()->text(), "Paused, Recording");

    StopAfter stop(2);
    s.emu().SetObserver(&stop);
    pause->trigger();  // resumes: one more loop, ended by the observer
    s.emu().SetObserver(nullptr);
    EXPECT_EQ(stop.entries, 1);
    EXPECT_FALSE(pause->isChecked());
    EXPECT_EQ(s.window->stateLabel()->text(), "Recording");
    s.window->StopRecording();
    EXPECT_FALSE(s.window->stateLabel()->isVisibleTo(s.window.get()));
}

TEST(MainWindow, StatusPanelsAtStartUp) {
    ShownWindow s;
    EXPECT_EQ(s.window->statusPanel(1)->text(), "Frameskip :");
    // Empty rather than "0": the panel shows a number only after the frame skip is stepped or a
    // stored text exists.
    EXPECT_EQ(s.window->statusPanel(2)->text(), "");  // the stored "Frameskip" text: no settings file here
    EXPECT_EQ(s.window->statusPanel(3)->text(), "Lumbra 32 Beta - Public Version");
    EXPECT_EQ(s.window->statusPanel(4)->text(), QString(kPanel4));
}

TEST(MainWindow, StartWithoutRomShowsTheExclamationBox) {
    ShownWindow s;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The handler is set up before MenuStart because the box is modal. It copies what is to be
    // checked while the box exists, then presses OK to let the call return.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    s.emu().MenuStart();
    EXPECT_EQ(title, "Lumbra32");
    EXPECT_EQ(text, "You must load a ROM First !!!");
    EXPECT_EQ(icon, QMessageBox::Warning);
    // OK is the sole button, so the box offers no choice to handle.
    EXPECT_EQ(buttons, 1);
}

TEST(MainWindow, OpenDialogFilterAndTypedName) {
    ShownWindow s;
    // A typed name is taken as it stands, even one that names no file (the loader then reports it).
    const std::string typed = s.home.file("typed.bin");
    QStringList filters;
    // Drives the dialog from inside its modal state: reads the filters, types the name and presses
    // Return as a user would. The line edit is found by the object name that Qt's own file dialog
    // gives it.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(typed));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const auto chosen = s.window->AskOpenFileName("NES ROMz (*.NES)|*.NES");
    ASSERT_TRUE(chosen.has_value());
    // The name keeps the full path while the title is its last component, the same split that
    // turns the preset "/x/y.nes" into "y.nes" below.
    EXPECT_EQ(chosen->fileName, typed);
    EXPECT_EQ(chosen->fileTitle, "typed.bin");
    EXPECT_EQ(filters, QStringList({"NES ROMz (*.NES *.nes)"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the dialog is gone before the caller goes on

    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    // Cancelling gives an empty optional, not an empty file name, so callers can tell it from a
    // choice.
    EXPECT_FALSE(s.window->AskOpenFileName("NES ROMz (*.NES)|*.NES").has_value());

    s.window->AnswerNextOpen("/x/y.nes");  // the command line's ROM: answered once, without a dialog
    const auto preset = s.window->AskOpenFileName("NES ROMz (*.NES)|*.NES");
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->fileTitle, "y.nes");
}

// Walks the two skin labels through failure, cancel, success and return. At each step exactly one
// of them is visible, and a failed load must not hide the one in use.
TEST(MainWindow, Skins) {
    ShownWindow s;
    QLabel* def = s.window->defaultSkin();
    QLabel* own = s.window->loadedSkin();
    EXPECT_TRUE(def->isVisible());
    // The default skin starts 8 pixels left of the client area, so its left edge is cut off.
    EXPECT_EQ(def->geometry(), QRect(-8, 0, 800, 600));
    EXPECT_FALSE(own->isVisible());

    // Not a picture: the current skin stays.
    const std::string junk = s.home.WriteText("junk.jpg", "not a picture");
    EXPECT_FALSE(s.window->LoadSkin(QString::fromStdString(junk)));
    EXPECT_TRUE(def->isVisible());
    EXPECT_FALSE(own->isVisible());

    // Chosen from the menu, a file that is not a picture is reported, naming it.
    QString reported;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        edit->setText(QString::fromStdString(junk));
        // Set up inside the first handler and before Return is pressed, because the message box
        // appears only after the file dialog has accepted the name.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            reported = box->windowTitle() + ": " + box->text();
            box->accept();
        });
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Find(*s.window, "mnuskinload")->trigger();
    EXPECT_EQ(reported, QString::fromStdString("Lumbra 32: The skin picture " + junk +
                                               " could not be read (JPEG, GIF and BMP pictures can be shown)."));
    EXPECT_TRUE(def->isVisible());

    // Cancelling the skin dialog leaves the skin too.
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    Find(*s.window, "mnuskinload")->trigger();
    EXPECT_TRUE(def->isVisible());

    // An odd size, unlike the default skin's 800 x 600, so the geometry check below shows that the
    // label took the picture's own size.
    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString bmp = QString::fromStdString(s.home.file("skin.bmp"));
    ASSERT_TRUE(picture.save(bmp));
    EXPECT_TRUE(s.window->LoadSkin(bmp));
    EXPECT_TRUE(own->isVisible());
    EXPECT_FALSE(def->isVisible());
    EXPECT_EQ(own->geometry(), QRect(0, 0, 123, 45));  // natural size, top-left corner

    Find(*s.window, "skindef")->trigger();
    EXPECT_TRUE(def->isVisible());
    EXPECT_FALSE(own->isVisible());
}

TEST(MainWindow, KeysWindowIsModalKeptAndClosedByOk) {
    ShownWindow s;
    KeysWindow* seen[2] = {};
    QStringList labels;
    for (int round = 0; round < 2; ++round) {
        WhenModal<KeysWindow>([&, round](KeysWindow* k) {
            seen[round] = k;
            if (round == 0) {
                for (int i = 0; i < 5; ++i) labels << k->findChild<QLabel*>(QString("Label1_%1").arg(i))->text();
                const QString actions = k->findChild<QLabel*>("ActionKeys")->text();
                EXPECT_TRUE(actions.contains("Load State 1 to 9: 1 to 9\n")) << actions.toStdString();
                EXPECT_TRUE(actions.contains("Pad B = Button A")) << actions.toStdString();
                EXPECT_TRUE(actions.contains("Rewind: Backspace, Pad LB")) << actions.toStdString();
                EXPECT_EQ(k->windowTitle(), "Keys ...");
            }
            k->okButton()->click();
        });
        Find(*s.window, "Menu_Help_Keys")->trigger();
    }
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_FALSE(seen[0]->isVisible());
    EXPECT_EQ(labels,
              QStringList({"A = Select", "S = Start", "Z = Button A", "X = Button B", "Cursor Keys = Pad"}));
    EXPECT_EQ(seen[0]->findChild<QLabel*>("Label1_4")->pos(), QPoint(188, 16));
    // The window documents the bindings in force: rebound keys show at the next showing.
    Bindings& b = s.emu().bindings();
    b.SetInputs(Action::A, {KeyInput('Q'), KeyInput('K')});
    b.SetInputs(Action::Left, {KeyInput('J')});
    EXPECT_EQ(PadKeysLine(b, 2), "Q or K = Button A");
    EXPECT_EQ(PadKeysLine(b, 4), "Up / Down / J / Right = Pad");
    b.SetInputs(Action::LoadState3, {KeyInput(kKeyF1 + 2)});
    EXPECT_TRUE(ActionLines(b).contains("Load State 3: F3\nLoad State 4: 4\n")) << ActionLines(b).toStdString();
    WhenModal<KeysWindow>([&](KeysWindow* k) {
        EXPECT_EQ(k->findChild<QLabel*>("Label1_2")->text(), "Q or K = Button A");
        k->okButton()->click();
    });
    Find(*s.window, "Menu_Help_Keys")->trigger();
}

// Unlike the Keys test, this does not compare the two pointers: a new window may be given the
// address of one already freed, so equal addresses would prove nothing.
TEST(MainWindow, AboutIsAFreshModalWindowEachTime) {
    ShownWindow s;
    QDialog* seen[2] = {};
    for (int round = 0; round < 2; ++round) {
        WhenModal<QDialog>([&, round](QDialog* d) {
            seen[round] = d;
            EXPECT_EQ(d->windowTitle(), "About Lumbra 32");
            d->done(0);
        });
        Find(*s.window, "Menu_Help_About")->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_NE(seen[0], nullptr);
    EXPECT_NE(seen[1], nullptr);
}

TEST(MainWindow, OptionsIsOneKeptModalWindowAndPauses) {
    ShownWindow s;
    // The settings file is written after the window is up and before Options is chosen.
    s.home.WriteText("lumbra32.ini",
                     "[Options]\r\nResolution=256x240\r\nDoubble Buffer=Nope\r\nUse Mask=Nope\r\n"
                     "Dirty Retangle=Nope\r\nCPU Cycles=115\r\nFrameskip=0\r\n");
    QDialog* seen[2] = {};
    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so the check inside the dialog shows that this very choice of
        // Options paused the emulator, not the round before.
        s.emu().flags().Paused = false;
        WhenModal<QDialog>([&, round](QDialog* d) {
            seen[round] = d;
            EXPECT_TRUE(s.emu().flags().Paused);
            // QMessageBox is itself a QDialog, so the handler would also accept an error box; the
            // cast tells the two apart.
            EXPECT_EQ(qobject_cast<QMessageBox*>(d), nullptr) << "a message box instead of the dialog";
            // Hiding a QDialog ends its modal loop without destroying it, which leaves the window
            // for the second round.
            d->hide();
        });
        Find(*s.window, "mnuOpt")->trigger();
    }
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(MainWindowGeometry, BackFromMaximizedTheFrameFitsTheScreen) {
    // The frame margins are left, top, right and bottom around the client rectangle. In the first
    // case the client becomes 1280 - 1 - 1 = 1278 wide and 1024 - 24 - 4 = 996 high, at (1, 24).
    // In the fourth the size fits, so only the position moves: 1280 - 1 - 800 = 479 and 1024 - 4 -
    // 600 = 420.
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        QRect wanted;
        QMargins frame;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1280, 1024), QMargins(1, 24, 1, 4), QRect(1, 24, 1278, 996)},  // the screen's size plus a frame
        {QRect(0, 0, 1280, 1024), QMargins(), QRect(0, 0, 1280, 1024)},              // no window manager: unchanged
        {QRect(100, 50, 800, 600), QMargins(1, 24, 1, 4), QRect(100, 50, 800, 600)}, // fits: unchanged
        {QRect(900, 700, 800, 600), QMargins(1, 24, 1, 4), QRect(479, 420, 800, 600)},  // moved back inside
        {QRect(-50, -30, 400, 300), QMargins(2, 20, 2, 2), QRect(2, 20, 400, 300)},
    };
    for (const auto& c : cases) {
        const QRect got = FitFrameInside(c.wanted, c.frame, screen);
        EXPECT_EQ(got, c.expected);
        // The rule behind the numbers: the client rectangle with its frame added lies wholly
        // inside the screen.
        EXPECT_TRUE(screen.contains(got.marginsAdded(c.frame)));
    }
    // A panel at the top of the screen takes its part of the available area.
    EXPECT_EQ(FitFrameInside(QRect(0, 0, 1280, 1024), QMargins(1, 24, 1, 4), QRect(0, 30, 1280, 994)),
              QRect(1, 54, 1278, 966));
}

TEST(MainWindow, TheMainAndDebuggerWindowsShowTheProgramsIcon) {
    ShownWindow s;
    s.window->findChild<QAction*>("Menu_Emu_Debugg")->trigger();
    // The reference drawing is found from the fixtures path, two levels up and then down into
    // data/icons, so moving either folder breaks this lookup. The assertion below catches a
    // picture that did not load.
    const QImage drawn(QString::fromStdString((std::filesystem::path(LUMBRA_FIXTURES).parent_path().parent_path() / "data/icons/lumbra32-32.png").string()));
    ASSERT_FALSE(drawn.isNull());
    for (QWidget* w : {static_cast<QWidget*>(s.window.get()), static_cast<QWidget*>(s.window->debugger())}) {
        const QIcon icon = w->windowIcon();
        EXPECT_EQ(icon.availableSizes().size(), 8) << w->windowTitle().toStdString();
        // The drawing's own pixels (alpha premultiplication may shift a partly transparent edge by a step).
        const QImage shown = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        // Both images are brought to the same format without premultiplied alpha, so that their
        // channels can be compared number by number.
        const QImage want = drawn.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(32, 32));
        // The largest difference in any channel of any pixel. One check after the loops then
        // reports a single figure instead of up to 1024 failures.
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb a = shown.pixel(x, y), b = want.pixel(x, y);
                // The shifts pick blue, green, red and alpha in turn. The bytes are made int
                // before subtracting, since unsigned values would wrap: 3 - 5 has to give -2,
                // which counts as 2.
                for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            }
        EXPECT_LE(worst, 2) << w->windowTitle().toStdString();
    }
}

}  // namespace
}  // namespace lumbra::test
