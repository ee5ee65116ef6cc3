// Save states in the window: the slot menus, the keys, the status bar's confirmation, the refusal box, and
// a state that goes on the same in the window and without one.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "process.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

QAction* Find(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }
QString Message(MainWindow& w) { return w.findChild<QLabel*>("StatusMessage")->text(); }
std::vector<uint8_t> Ram(Emu& e) {
    std::vector<uint8_t> ram(0x800);
    for (int i = 0; i < 0x800; ++i) ram[static_cast<size_t>(i)] = static_cast<uint8_t>(e.machine().CpuMem[i] & 0xFF);
    return ram;
}

// Runs the loop until `frames` more frames are counted; at frame `at`, calls act (inside the loop).
struct Player : RunObserver {
    long frames = 0, limit = 0, at = -1;
    std::function<void(Emu&)> act;
    void FrameCounted(Emu& e) override {
        ++frames;
        if (frames == at && act) act(e);
        if (frames >= limit) e.flags().Paused = true;
    }
};
void Play(ShownWindow& s, long frames, long at = -1, std::function<void(Emu&)> act = {}) {
    Player p;
    p.limit = frames;
    p.at = at;
    p.act = std::move(act);
    s.emu().SetObserver(&p);
    if (s.emu().cart().RomLoaded) {
        s.emu().MenuPause();  // paused: resumes until the limit
    } else {
        s.window->OpenFile(DemoRom());
    }
    s.emu().SetObserver(nullptr);
}

TEST(StateMenus, SaveAtTheNextFrameShowTimeAndPictureLoadByKey) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    std::vector<uint8_t> ramAtSave;
    // Chosen while the loop runs: the save is made at the frame boundary that follows, before any more
    // instruction runs, so the RAM of that moment is the state's.
    Play(s, 40, 20, [&](Emu& e) {
        Find(*s.window, "mnuSaveState3")->trigger();
        ramAtSave = Ram(e);
    });
    EXPECT_EQ(Message(*s.window), "State 3 saved");
    EXPECT_TRUE(std::filesystem::exists(s.emu().StateSlotPath(3)));
    EXPECT_NE(Ram(s.emu()), ramAtSave);

    auto* menu = Find(*s.window, "mnuSaveState")->menu();
    emit menu->aboutToShow();
    const QAction* full = Find(*s.window, "mnuLoadState3");
    const QAction* empty = Find(*s.window, "mnuLoadState4");
    EXPECT_TRUE(full->text().startsWith("&3  ")) << full->text().toStdString();
    EXPECT_TRUE(full->text().contains(":")) << "the time it was saved";
    EXPECT_FALSE(full->icon().isNull()) << "a picture of the screen";
    EXPECT_TRUE(full->isEnabled());
    EXPECT_EQ(empty->text(), "&4  (empty)\t4");
    EXPECT_EQ(Find(*s.window, "mnuSaveState4")->text(), "&4  (empty)\tShift+4");
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_TRUE(Find(*s.window, "mnuSaveState4")->isEnabled());

    // The key 3 loads slot 3 (no loop runs: at once).
    QTest::keyClick(s.window.get(), Qt::Key_3);
    EXPECT_EQ(Message(*s.window), "State 3 loaded");
    EXPECT_EQ(Ram(s.emu()), ramAtSave);
}

TEST(StateMenus, AStateGoesOnTheSameInTheWindowAndWithoutOne) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    Play(s, 30, 10, [&](Emu&) { s.emu().MenuSaveState(1); });
    const std::string slot1 = s.emu().StateSlotPath(1);
    const std::string ram = s.home.file("headless.ram"), back = s.home.file("back.state");
    const ProcessResult r = RunProgram(Lumbra32(), {"--headless", DemoRom(), "--home", s.home.path().string(),
                                                    "--load-state", slot1, "--frames", "25", "--dump-ram", ram,
                                                    "--save-state", back});
    ASSERT_EQ(r.status, 0) << r.err;

    // The window goes on from slot 1 for the same 25 frames.
    s.emu().MenuLoadState(1);
    Play(s, 25);
    EXPECT_EQ(Ram(s.emu()), ReadFile(ram));
    // And back: the state the headless run ended with, loaded in the window, is where it ended.
    std::filesystem::copy_file(back, s.emu().StateSlotPath(2));
    s.emu().MenuLoadState(2);
    EXPECT_EQ(Message(*s.window), "State 2 loaded");
    EXPECT_EQ(Ram(s.emu()), ReadFile(ram));
}

TEST(StateMenus, ARefusedFileIsABoxAndTheGameGoesOnUntouched) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    Play(s, 10);
    const std::string path = s.emu().StateSlotPath(6);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(s.home.WriteText(std::filesystem::relative(path, s.home.path()).string(), "not a state"), path);
    const std::vector<uint8_t> before = Ram(s.emu());
    QString shown;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    QTest::keyClick(s.window.get(), Qt::Key_6);
    EXPECT_EQ(shown.toStdString(), path + " is not a state file.");
    EXPECT_EQ(Ram(s.emu()), before);
}

TEST(StateMenus, DisabledInTheDebuggersStepModeAndWithoutACartridge) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    QMenu* emulation = nullptr;
    for (QAction* a : s.window->menuBar()->actions())
        if (a->text() == "&Emulation") emulation = a->menu();
    ASSERT_NE(emulation, nullptr);
    emit emulation->aboutToShow();
    EXPECT_FALSE(Find(*s.window, "mnuSaveState")->isEnabled());
    Play(s, 5);
    emit emulation->aboutToShow();
    EXPECT_TRUE(Find(*s.window, "mnuLoadState")->isEnabled());
    s.emu().MenuDebugger();  // step mode
    emit emulation->aboutToShow();
    EXPECT_FALSE(Find(*s.window, "mnuSaveState")->isEnabled());
    EXPECT_FALSE(Find(*s.window, "mnuLoadState")->isEnabled());
    s.emu().MenuSaveState(1);
    EXPECT_FALSE(std::filesystem::exists(s.emu().StateSlotPath(1)));
}

TEST(StateMenus, LoadingEndsTheRecordingAndSaysSo) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    Play(s, 5);
    s.emu().MenuSaveState(1);
    const std::string script = s.home.file("keys.txt");
    ASSERT_TRUE(s.window->StartRecording(script));
    ASSERT_TRUE(Find(*s.window, "mnuStopRecording")->isEnabled());
    QString shown;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    s.emu().MenuLoadState(1);
    EXPECT_TRUE(shown.contains("Record Input has stopped")) << shown.toStdString();
    EXPECT_EQ(s.emu().recorder(), nullptr);
    EXPECT_FALSE(Find(*s.window, "mnuStopRecording")->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(script)) << "the recording's file is finished";
    EXPECT_EQ(Message(*s.window), "State 1 loaded");
}

}  // namespace
}  // namespace lumbra::test
