// Fast-forward on its key, and the unpaced window presenting at most once per screen refresh.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include "ui/picture_widget.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

TEST(FastForward, TabHeldRunsUnpacedAndShowsTheSpeed) {
    ShownWindow s;
    QWidget* w = s.window.get();
    QTest::keyPress(w, Qt::Key_Tab);
    EXPECT_TRUE(s.emu().FastForward());
    // The speed shows within a quarter of a second (x1 here: nothing runs).
    EXPECT_TRUE(WaitFor([&] { return s.window->statusPanel(4)->text().startsWith("x"); }));
    // Auto-repeats of the held key change nothing; the release ends it and the panel's text comes back.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w, &repeat);
    EXPECT_TRUE(s.emu().FastForward());
    QTest::keyRelease(w, Qt::Key_Tab);
    EXPECT_FALSE(s.emu().FastForward());
    EXPECT_EQ(s.window->statusPanel(4)->text(), kPanel4);
    // Losing the keyboard lets go of it, as of the pad's buttons.
    QTest::keyPress(w, Qt::Key_Tab);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(w, &deactivate);
    EXPECT_FALSE(s.emu().FastForward());
}

TEST(Rewind, TheWindowKeepsHistoryAndBackspaceHeldRewinds) {
    ShownWindow s;
    EXPECT_TRUE(s.emu().RewindOn());  // no setting: the window keeps it
    QAction* menu = s.window->findChild<QAction*>("mnuRewind");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isChecked());
    QTest::keyPress(s.window.get(), Qt::Key_Backspace);
    EXPECT_TRUE(s.emu().Rewinding());
    EXPECT_EQ(s.window->statusPanel(4)->text(), "Rewinding");
    QTest::keyRelease(s.window.get(), Qt::Key_Backspace);
    EXPECT_FALSE(s.emu().Rewinding());
    EXPECT_EQ(s.window->statusPanel(4)->text(), kPanel4);
    // Emulation > Rewind turns it off and stores that; held, Backspace then does nothing.
    menu->trigger();
    EXPECT_FALSE(s.emu().RewindOn());
    EXPECT_EQ(s.emu().ini().ReadSetting("Options", "Rewind"), "Nope");
    QTest::keyPress(s.window.get(), Qt::Key_Backspace);
    EXPECT_FALSE(s.emu().Rewinding());
    QTest::keyRelease(s.window.get(), Qt::Key_Backspace);
}

TEST(FastForward, TheUnpacedWindowPresentsAtMostOncePerRefreshAndShowsTheLastPicture) {
    LUMBRA_NEEDS_DEMO();
    ShownWindow s;
    s.emu().OpenRom({DemoRom(), "demo.nes"});
    ASSERT_TRUE(s.emu().cart().RomLoaded);
    const long before = s.window->picturesPresented();
    StopAfter stop(1500);
    s.emu().SetObserver(&stop);
    QElapsedTimer t;
    t.start();
    s.emu().MenuStart();
    const double seconds = t.elapsed() / 1000.0;
    s.emu().SetObserver(nullptr);
    const double hz = 1.0 / std::chrono::duration<double>(s.window->presentGate().interval()).count();
    // Each picture widget paints at most once per refresh, plus the first one.
    EXPECT_LE(s.window->picturesPresented() - before, 2 * (seconds * hz + 2)) << seconds << " s";
    // The last frame drawn is not lost: it reaches the screen one refresh later.
    EXPECT_TRUE(WaitFor([&] { return !s.window->picturesHeld(); }));
}

}  // namespace
}  // namespace lumbra::test

namespace lumbra::test {
namespace {

// The display picture's widget paints the doubled blocks from the drawing picture: what it shows is the
// display picture as copying every frame makes it, pixel for pixel, at scale 1 and 2.
TEST(DisplayPicture, TheWidgetShowsTheDisplayPictureFromTheDrawingPicture) {
    LUMBRA_NEEDS_DEMO();
    TempDir home;
    home.WriteText("lumbra32.ini", "[Options]\r\nDoubble Buffer=Uses\r\nDirty Retangle=Uses\r\nResolution=640x480\r\n");
    MainWindow window(home.path().string());
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    Emu& emu = window.emu();
    emu.OpenRom({DemoRom(), "demo.nes"});
    StopAfter stop(150);
    emu.SetObserver(&stop);
    QTimer::singleShot(0, [&] { emu.KeyDown('S', false, false, false); });
    emu.MenuStart();
    emu.SetObserver(nullptr);
    ASSERT_TRUE(emu.screens().AnyDisplayOwed);  // nothing read the display picture while it ran
    PictureWidget* shown = window.picture(1);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        shown->setScale(scale);
        shown->resize(640 * scale, 480 * scale);
        const QImage painted = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(painted.size(), QSize(640 * scale, 480 * scale));
        const Surface& display = emu.DisplayPicture();
        int differ = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                differ += (painted.pixel(x, y) & 0xFFFFFF) != (display.Point(x / scale, y / scale) & 0xFFFFFF);
        EXPECT_EQ(differ, 0);
    }
    // Both shades show: the doubled frame and the black the frame never covers (the 128 columns on the right).
    EXPECT_EQ(emu.DisplayPicture().Point(600, 100) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace lumbra::test
