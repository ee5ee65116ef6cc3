// View > Controls...: a key or gamepad button pressed in the window becomes the action's, and what OK
// stores reaches the game through the main window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "settings/ini.h"
#include "ui/controls_window.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

QAction* Find(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }

void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
}

QString Row(ControlsWindow* c, Action a) { return c->table()->item(static_cast<int>(a), 1)->text(); }

TEST(ControlsWindow, AKeyPressedInTheWindowIsBoundAndOkStoresIt) {
    ShownWindow s;
    bool checked = false;
    WhenModal<ControlsWindow>([&](ControlsWindow* c) {
        EXPECT_EQ(c->windowTitle(), "Controls");
        EXPECT_EQ(c->table()->rowCount(), kActionCount);
        EXPECT_EQ(Row(c, Action::A), "Z, Pad B");
        c->StartBinding(static_cast<int>(Action::A));
        EXPECT_EQ(c->waiting(), Action::A);
        QWidget* focus = c->table();
        Key(focus, Qt::Key_Shift, Qt::ShiftModifier);  // a modifier alone keeps the wait
        EXPECT_EQ(c->waiting(), Action::A);
        Key(focus, Qt::Key_Q);
        EXPECT_FALSE(c->waiting().has_value());
        EXPECT_EQ(Row(c, Action::A), "Z, Pad B, Q");
        // Tab is taken too (not a move of the focus), and leaves the action it had.
        c->StartBinding(static_cast<int>(Action::B));
        Key(focus, Qt::Key_Tab);
        EXPECT_EQ(Row(c, Action::B), "X, Pad A, Tab");
        EXPECT_EQ(Row(c, Action::FastForward), "Pad RB");
        // Escape gives up the wait; Shift with a digit is bound with its Shift.
        c->StartBinding(static_cast<int>(Action::Start));
        Key(focus, Qt::Key_Escape);
        EXPECT_EQ(Row(c, Action::Start), "S, Pad Start");
        c->StartBinding(static_cast<int>(Action::Snapshot));
        Key(focus, Qt::Key_At, Qt::ShiftModifier);
        EXPECT_EQ(Row(c, Action::Snapshot), "F9, Shift+2");
        EXPECT_EQ(Row(c, Action::SaveState2), "none");
        // Clear empties the chosen row.
        c->table()->setCurrentCell(static_cast<int>(Action::Rewind), 0);
        c->findChild<QPushButton*>("Clear")->click();
        EXPECT_EQ(Row(c, Action::Rewind), "none");
        checked = true;
        c->findChild<QPushButton*>("OK")->click();
    });
    Find(*s.window, "mnuControls")->trigger();
    ASSERT_TRUE(checked);
    const Ini& ini = s.emu().ini();
    EXPECT_EQ(ini.ReadSetting("Keys", "A"), "Z, Pad B, Q");
    EXPECT_EQ(ini.ReadSetting("Keys", "Rewind"), "None");
    EXPECT_EQ(Find(*s.window, "mnutakeSnap")->shortcut().toString(), "F9");
    // The rebound key reaches the pad.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &press);
    EXPECT_EQ(s.emu().machine().PadState, 0x01);

    // Cancel leaves the bindings; Defaults then OK brings the defaults back.
    WhenModal<ControlsWindow>([&](ControlsWindow* c) {
        c->findChild<QPushButton*>("Defaults")->click();
        EXPECT_EQ(Row(c, Action::A), "Z, Pad B");
        c->findChild<QPushButton*>("Cancel")->click();
    });
    Find(*s.window, "mnuControls")->trigger();
    EXPECT_EQ(s.emu().bindings().Describe(Action::A), "Z, Pad B, Q");
    WhenModal<ControlsWindow>([&](ControlsWindow* c) {
        EXPECT_EQ(Row(c, Action::A), "Z, Pad B, Q");  // shows what is in force, not what Cancel left
        c->findChild<QPushButton*>("Defaults")->click();
        c->findChild<QPushButton*>("OK")->click();
    });
    Find(*s.window, "mnuControls")->trigger();
    EXPECT_EQ(ini.ReadSetting("Keys", "A"), "Z, Pad B");
}

TEST(ControlsWindow, AGamepadButtonPressedInTheWindowIsBoundAndReachesTheGame) {
    ShownWindow s;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    s.window->PollGamepads();  // plugged in
    WhenModal<ControlsWindow>([&](ControlsWindow* c) {
        c->StartBinding(static_cast<int>(Action::Select));
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
        s.window->PollGamepads();
        EXPECT_EQ(Row(c, Action::Select), "A, Pad Back, Pad Y");
        c->findChild<QPushButton*>("OK")->click();
    });
    Find(*s.window, "mnuControls")->trigger();
    // The press went to the window, not to the game; the next one holds Select.
    EXPECT_EQ(s.emu().machine().PadState, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 0);
    s.window->PollGamepads();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
    s.window->PollGamepads();
    EXPECT_EQ(s.emu().machine().PadState, 0x04);
    // The window losing the keyboard lets go of the keyboard's buttons only.
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &z);
    EXPECT_EQ(s.emu().machine().PadState, 0x05);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(s.window.get(), &deactivate);
    EXPECT_EQ(s.emu().machine().PadState, 0x04);
    // Pulled out: its button goes too, and the status bar says so.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    s.window->PollGamepads();
    EXPECT_EQ(s.emu().machine().PadState, 0);
    EXPECT_EQ(s.window->messageLabel()->text(), "Gamepad disconnected");
}

}  // namespace
}  // namespace lumbra::test
