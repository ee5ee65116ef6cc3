// Keys reaching the pad and the frame skip, and the screen pictures showing the emulator's pixels.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "ui/picture_widget.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

// Builds the key event by hand because QTest's key helpers have no auto-repeat argument. sendEvent
// delivers before it returns and leaves ownership here, so the event may live on the stack and the
// pad can be checked right after the call.
void Send(QWidget* to, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
          bool autoRepeat = false) {
    QKeyEvent e(type, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(to, &e);
}

TEST(Keyboard, PadKeysSetAndClearBits) {
    ShownWindow s;
    // A reference, not a copy: each later check reads the machine's present pad byte.
    uint8_t& pad = s.emu().machine().PadState;
    QTest::keyPress(s.window.get(), Qt::Key_Z);
    QTest::keyPress(s.window.get(), Qt::Key_Right);
    // Two held keys add up: Z is bit 0 (0x01) and Right is bit 7 (0x80), which gives 0x81.
    EXPECT_EQ(pad, 0x81);
    QTest::keyRelease(s.window.get(), Qt::Key_Z);
    EXPECT_EQ(pad, 0x80);
    QTest::keyRelease(s.window.get(), Qt::Key_Right);

    // The index in this array is the pad bit, so the order matters: Z at 0 expects 0x01, Up at 4
    // expects 0x10.
    const Qt::Key keys[8] = {Qt::Key_Z, Qt::Key_X, Qt::Key_A, Qt::Key_S,
                             Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    for (int bit = 0; bit < 8; ++bit) {
        QTest::keyPress(s.window.get(), keys[bit]);
        EXPECT_EQ(pad, 1 << bit) << bit;
        QTest::keyRelease(s.window.get(), keys[bit]);
        EXPECT_EQ(pad, 0) << bit;
    }
    // Keys that are no pad key change nothing.
    QTest::keyClick(s.window.get(), Qt::Key_Return);
    QTest::keyClick(s.window.get(), Qt::Key_Space);
    EXPECT_EQ(pad, 0);
}

TEST(Keyboard, ModifiersAndAutoRepeatAreIgnored) {
    ShownWindow s;
    uint8_t& pad = s.emu().machine().PadState;
    QWidget* w = s.window.get();
    Send(w, QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(pad, 0);
    // Pressed plainly, released with Shift held: it stays pressed.
    Send(w, QEvent::KeyPress, Qt::Key_Z);
    Send(w, QEvent::KeyRelease, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(pad, 0x01);
    // The auto-repeat's release/press pairs of a held key leave it held; a repeat alone presses nothing.
    Send(w, QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, true);
    EXPECT_EQ(pad, 0x01);
    Send(w, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, true);
    EXPECT_EQ(pad, 0x01);
    // Z is still held here, so neither the press with Ctrl nor the release with Alt may touch bit
    // 0; the plain release below clears it.
    Send(w, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    Send(w, QEvent::KeyRelease, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(pad, 0x01);
    Send(w, QEvent::KeyRelease, Qt::Key_Z);
    EXPECT_EQ(pad, 0);
}

TEST(Keyboard, DeactivationReleasesEveryButton) {
    ShownWindow s;
    QTest::keyPress(s.window.get(), Qt::Key_S);
    QTest::keyPress(s.window.get(), Qt::Key_Left);
    // S is bit 3 (0x08) and Left is bit 6 (0x40). No release is sent for either, so the
    // deactivation alone has to clear both.
    ASSERT_EQ(s.emu().machine().PadState, 0x48);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(s.window.get(), &deactivate);
    EXPECT_EQ(s.emu().machine().PadState, 0);
}

TEST(Keyboard, TheProgramsKeysReachTheirActions) {
    ShownWindow s;
    QWidget* w = s.window.get();
    std::vector<std::string> calls;
    for (Action a : {Action::SaveState1, Action::LoadState1, Action::Rewind, Action::FastForward})
        s.emu().SetActionHandler(a, [&calls, a](bool pressed) {
            calls.push_back(InfoOf(a).name + std::string(pressed ? "+" : "-"));
        });
    // Shift+1 arrives as "!" on a US layout; the key is still the digit.
    Send(w, QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier);
    Send(w, QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier);
    Send(w, QEvent::KeyPress, Qt::Key_1);
    Send(w, QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, true);  // a repeat: nothing more
    Send(w, QEvent::KeyRelease, Qt::Key_1);
    Send(w, QEvent::KeyPress, Qt::Key_Backspace);
    Send(w, QEvent::KeyPress, Qt::Key_Tab);
    QEvent deactivate(QEvent::WindowDeactivate);  // lets go of both held keys
    QApplication::sendEvent(w, &deactivate);
    EXPECT_EQ(calls, (std::vector<std::string>{"Save State 1+", "Save State 1-", "Load State 1+", "Load State 1-",
                                               "Rewind+", "Fast Forward+", "Rewind-", "Fast Forward-"}));
    // A key bound to an action takes it over from a menu's shortcut: F7 pauses once, through the table.
    s.emu().bindings().SetInputs(Action::Pause, {KeyInput('P'), KeyInput(kKeyF1 + 6)});
    int pauses = 0;
    s.emu().SetActionHandler(Action::Pause, [&pauses](bool pressed) { pauses += pressed; });
    QTest::keyClick(w, Qt::Key_P);
    QTest::keyClick(w, Qt::Key_F7);
    EXPECT_EQ(pauses, 2);
}

TEST(Keyboard, KeysOfAChildControlArePreviewedOnce) {
    ShownWindow s;
    // A key sent to a control inside the window is taken once, not once per parent it passes on the way up.
    QTest::keyClick(s.window->statusPanel(3), '+');
    // The panel counts the steps: one '+' from a frame skip of 0 shows "1", and handling the key
    // again at a parent would show "2".
    EXPECT_EQ(s.window->statusPanel(2)->text(), "1");
}

TEST(Keyboard, PlusAndMinusStepTheFrameSkip) {
    ShownWindow s;
    QLabel* panel = s.window->statusPanel(2);
    // The fifth '+' stays at 4, the upper limit. The five '-' below go 3, 2, 1, 0 and then stay at
    // 0, so the value never turns negative.
    const char* want[5] = {"1", "2", "3", "4", "4"};
    for (const char* w : want) {
        QTest::keyClick(s.window.get(), '+');
        EXPECT_EQ(panel->text(), w);
    }
    EXPECT_EQ(s.emu().flags().FrameSkip, 4);
    for (int i = 0; i < 5; ++i) QTest::keyClick(s.window.get(), '-');
    EXPECT_EQ(s.emu().flags().FrameSkip, 0);
    EXPECT_EQ(panel->text(), "0");
}

TEST(Pictures, WidgetShowsTheSurfacesPixelsAtOneToOne) {
    ShownWindow s;
    Surface& pant = s.emu().screens().Pant[0];
    // Red holds x, green holds y and blue their exclusive or, so no two pixels are alike and a
    // shifted, mirrored or swapped picture fails at the probes.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) pant.SetPoint(x, y, 0xFF000000u | (x << 16) | (y << 8) | ((x ^ y) & 0xFF));
    s.window->PlacePicture(0, {20, 30, 256, 240});
    s.window->ShowPicture(0, true);
    s.window->RequestRepaint();
    PictureWidget* w = s.window->picture(0);
    EXPECT_EQ(w->geometry(), QRect(20, 30, 256, 240));
    // The image is the surface's own storage, not a copy.
    EXPECT_EQ(reinterpret_cast<const void*>(w->image().constBits()), static_cast<const void*>(pant.data()));
    // A row is 640 pixels of 4 bytes apart although 256 are shown; taking the stride from the
    // visible width would slant the picture.
    EXPECT_EQ(w->image().bytesPerLine(), 640 * 4);

    const QImage shot = w->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(256, 240));
    const QPoint probes[] = {{0, 0}, {255, 0}, {0, 239}, {255, 239}, {100, 77}, {13, 200}};
    // The surface's points were stored with alpha 0xFF, while the grabbed image need not carry
    // alpha, so it is forced on before comparing.
    for (const QPoint& p : probes)
        EXPECT_EQ(shot.pixel(p) | 0xFF000000u, pant.Point(p.x(), p.y())) << p.x() << "," << p.y();
}

TEST(Pictures, PlacesAreKeptInsideThePicturesStorage) {
    ShownWindow s;
    s.window->PlacePicture(1, {110, 35, 2000, 900});
    EXPECT_EQ(s.window->picture(1)->size(), QSize(640, 480));
    // Negative sizes are raised to zero, just as 2000 x 900 above is cut to 640 x 480.
    s.window->PlacePicture(1, {0, 0, -5, -5});
    EXPECT_EQ(s.window->picture(1)->size(), QSize(0, 0));
    s.window->PlacePicture(7, {0, 0, 10, 10});  // no such picture: ignored
}

TEST(Pictures, OnlyTheDrawingPictureIsShownWithoutDoubleBuffer) {
    ShownWindow s;
    EXPECT_TRUE(s.window->picture(0)->isVisible());
    EXPECT_FALSE(s.window->picture(1)->isVisible());
}

}  // namespace
}  // namespace lumbra::test
