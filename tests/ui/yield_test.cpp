// The window's yield: every event posted to the window's thread when it is called runs in it (posted calls
// and events, a repaint, and those of a yield nested inside one of them); a due timer runs in the first yield
// a quarter of a millisecond or more after the last look at every source (here the first, after 5 ms); and one
// with nothing waiting changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui_support.h"

namespace lumbra::test {
namespace {

class Counting : public QWidget {
public:
    int paints = 0, customEvents = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++customEvents;
        return QWidget::event(e);
    }
};

TEST(QtYield, RunsEveryWaitingEventAndNothingWhenNoneWaits) {
    ShownWindow s;
    Toolkit& tk = *s.window;  // the main window's toolkit
    Counting w;
    w.resize(64, 64);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.paints > 0; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    const int paintsBefore = w.paints;
    int calls = 0, ticks = 0, nestedSeen = -1;
    for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(&w, [&] { ++calls; }, Qt::QueuedConnection);
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5) {
    }  // the timer is due now
    w.update();
    // A call that yields again, as a command that starts the run loop does: what it posts runs in its yield.
    QMetaObject::invokeMethod(
        &w,
        [&] {
            int inner = 0;
            QMetaObject::invokeMethod(&w, [&] { ++inner; }, Qt::QueuedConnection);
            tk.Yield();
            nestedSeen = inner;
        },
        Qt::QueuedConnection);

    tk.Yield();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(w.customEvents, 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(w.paints, paintsBefore + 1);
    EXPECT_EQ(nestedSeen, 1);

    for (int i = 0; i < 100; ++i) tk.Yield();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(w.customEvents, 1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(w.paints, paintsBefore + 1);

    // Something posted after idle yields is still seen by the next one.
    QMetaObject::invokeMethod(&w, [&] { ++calls; }, Qt::QueuedConnection);
    tk.Yield();
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace lumbra::test
