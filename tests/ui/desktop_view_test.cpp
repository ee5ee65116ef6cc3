// The window's own view options: Scale to Window, full screen, and the Limit Speed wait in the event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QMenuBar>
#include <QFileDialog>
#include <QStatusBar>
#include <QTest>
#include <chrono>

#include "desktop/window_scale.h"
#include "ui/picture_widget.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

QAction* Find(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }

// The picture shown: the display picture with double buffering, the drawing picture otherwise.
PictureWidget* Shown(MainWindow& w) { return w.picture(w.emu().DoubleBuffer() ? 1 : 0); }

TEST(ScaleToWindowView, FillsTheClientAreaFollowsResizesAndGoesBack) {
    ShownWindow s;
    MainWindow& w = *s.window;
    w.setWindowState(Qt::WindowNoState);
    // Sizes inside the offscreen screen (800 x 600), which the window is kept in.
    w.resize(780, 590);
    ASSERT_TRUE(WaitFor([&] { return w.centralWidget()->width() == 780; }));
    const QRect unscaled = Shown(w)->geometry();

    Find(w, "mnuScaleToWindow")->trigger();
    EXPECT_TRUE(Find(w, "mnuScaleToWindow")->isChecked());
    EXPECT_EQ(s.emu().ini().ReadSetting("Options", "Scale To Window"), "Uses");
    auto expect = [&](const char* when) {
        const QWidget* client = w.centralWidget();
        const ScaledPlace fit = FitToClient(client->width(), client->height(), unscaled.width(), unscaled.height());
        EXPECT_EQ(Shown(w)->geometry(), QRect(fit.left, fit.top, fit.width, fit.height)) << when;
        EXPECT_EQ(Shown(w)->scale(), fit.scale) << when;
        return fit.scale;
    };
    EXPECT_EQ(expect("scaled"), 2);  // 590 less the bars leaves less than 3 x 240

    w.resize(500, 400);
    ASSERT_TRUE(WaitFor([&] { return w.centralWidget()->width() == 500; }));
    EXPECT_EQ(expect("after a resize"), 1);

    // The skin stays behind the picture.
    QWidget* area = w.centralWidget();
    EXPECT_GT(area->children().indexOf(static_cast<QObject*>(Shown(w))),
              area->children().indexOf(static_cast<QObject*>(w.defaultSkin())));

    Find(w, "mnuScaleToWindow")->trigger();
    EXPECT_EQ(Shown(w)->geometry(), unscaled);
    EXPECT_EQ(Shown(w)->scale(), 1);
    EXPECT_EQ(s.emu().ini().ReadSetting("Options", "Scale To Window"), "Nope");
}

TEST(ScaleToWindowView, TheSkinFramesThePictureOrStepsAsideWhenThePictureOutgrowsIt) {
    ShownWindow s;
    MainWindow& w = *s.window;
    w.setWindowState(Qt::WindowNoState);
    w.resize(780, 590);
    ASSERT_TRUE(WaitFor([&] { return w.centralWidget()->width() == 780; }));
    Find(w, "mnuScaleToWindow")->trigger();
    // 512 x 480 inside the default skin's 800 x 600: centred behind the picture.
    QLabel* skin = w.defaultSkin();
    EXPECT_TRUE(skin->isVisibleTo(&w));
    EXPECT_EQ(skin->geometry().center(), Shown(w)->geometry().center());
    // A loaded skin smaller than the scaled picture is not shown, the default one neither.
    QPixmap small(300, 200);
    small.fill(Qt::red);
    const std::string file = (s.home.path() / "small.bmp").string();
    ASSERT_TRUE(small.save(QString::fromStdString(file)));
    ASSERT_TRUE(w.LoadSkin(QString::fromStdString(file)));
    EXPECT_FALSE(w.loadedSkin()->isVisibleTo(&w));
    EXPECT_FALSE(skin->isVisibleTo(&w));
    w.resize(300, 300);  // the picture at 1:1 still outgrows it
    ASSERT_TRUE(WaitFor([&] { return w.centralWidget()->width() == 300; }));
    EXPECT_FALSE(w.loadedSkin()->isVisibleTo(&w));
    // Unscaled, each skin lies at its corner again.
    Find(w, "mnuScaleToWindow")->trigger();
    EXPECT_TRUE(w.loadedSkin()->isVisibleTo(&w));
    EXPECT_EQ(w.loadedSkin()->pos(), QPoint(0, 0));
    w.ShowDefaultSkin();
    EXPECT_TRUE(skin->isVisibleTo(&w));
    EXPECT_FALSE(w.loadedSkin()->isVisibleTo(&w));
    EXPECT_EQ(skin->pos(), QPoint(-8, 0));
}

TEST(ScaleToWindowView, EveryPixelBecomesASharpSquare) {
    ShownWindow s;
    MainWindow& w = *s.window;
    Surface& picture = s.emu().screens().Pant[0];
    // A one-pixel checkerboard: any smoothing would blend its neighbours into grey.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) picture.data()[y * picture.width() + x] = (x + y) % 2 ? 0xFFFFFF : 0x000000;
    Find(w, "mnuScaleToWindow")->trigger();
    PictureWidget* shown = w.picture(0);
    const int n = shown->scale();
    ASSERT_GE(n, 2);
    const QImage grabbed = shown->grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(17, 3), QPoint(255, 239)}) {
        const QRgb want = (p.x() + p.y()) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int dy = 0; dy < n; ++dy)
            for (int dx = 0; dx < n; ++dx)
                ASSERT_EQ(grabbed.pixel(p.x() * n + dx, p.y() * n + dy) & 0xFFFFFF, want & 0xFFFFFF)
                    << p.x() << "," << p.y() << " +" << dx << "," << dy;
    }
    // The surface itself is untouched: 256 x 240 pixels at 1:1.
    EXPECT_EQ(picture.data()[1], 0xFFFFFFu);
}

TEST(FullScreen, F11HidesTheBarsAndEscapeOrF11Leaves) {
    ShownWindow s;
    MainWindow& w = *s.window;
    w.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));
    for (Qt::Key leave : {Qt::Key_Escape, Qt::Key_F11}) {
        QTest::keyClick(&w, Qt::Key_F11);
        EXPECT_TRUE(w.isFullScreen());
        EXPECT_FALSE(w.menuBar()->isVisible());
        EXPECT_FALSE(w.statusBar()->isVisible());
        EXPECT_TRUE(Find(w, "mnuFullScreen")->isChecked());
        // The menus' shortcuts still work with the menu bar hidden: Ctrl+O shows the Open dialog.
        bool asked = false;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            asked = true;
            d->reject();
        });
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(asked);
        s.emu().flags().Paused = false;  // the Open command paused
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));

        QTest::keyClick(&w, leave);
        EXPECT_FALSE(w.isFullScreen()) << leave;
        EXPECT_TRUE(w.menuBar()->isVisible());
        EXPECT_TRUE(w.statusBar()->isVisible());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);  // back to the state before
        EXPECT_FALSE(Find(w, "mnuFullScreen")->isChecked());
    }
    // Outside full screen, Escape is an ordinary key.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isFullScreen());
}

TEST(LimitSpeed, TheWaitHandlesEventsUntilTheDeadline) {
    ShownWindow s;
    MainWindow& w = *s.window;
    // A loaded host can hold this thread past the deadline before the wait even starts; then there is
    // nothing to wait for and no event runs. Such a try says nothing, and the scenario is tried again.
    using Clock = std::chrono::steady_clock;
    bool judged = false;
    for (int attempt = 0; attempt < 10 && !judged; ++attempt) {
        const auto start = Clock::now();
        w.PaceFrame();  // the first frame of a sequence does not wait; its deadline is 1/60 s on
        bool ran = false;
        QTimer::singleShot(2, [&] {
            ran = true;
            QTest::keyPress(&w, Qt::Key_Z);
        });
        const auto entered = Clock::now();
        w.PaceFrame();
        const auto total = Clock::now() - start;
        EXPECT_GE(total, std::chrono::milliseconds(16) - std::chrono::microseconds(100)) << "returned before its deadline";
        // A wait that sleeps without handling events fails every try; a try in which a loaded host still
        // kept the timer from running is tried again rather than judged.
        if (entered - start < std::chrono::milliseconds(5) && total < std::chrono::milliseconds(30) && ran) {
            judged = true;
            EXPECT_EQ(s.emu().machine().PadState, 0x01);  // the key reached the pad during the wait
        }
        QTest::keyRelease(&w, Qt::Key_Z);
        QTest::qWait(40);  // more than two frames: the next try starts a new sequence
    }
    EXPECT_TRUE(judged) << "no wait ran the timer due inside it (or the host never let a wait run undisturbed)";
}

}  // namespace
}  // namespace lumbra::test

