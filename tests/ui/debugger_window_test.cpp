// The debugger window: caption, boxes, bars, buttons, placement and the close box.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>

#include "ui/debugger_window.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

DebuggerWindow& OpenDebugger(ShownWindow& s) {
    s.window->findChild<QAction*>("Menu_Emu_Debugg")->trigger();
    return *s.window->debugger();
}

TEST(DebuggerWindow, MenuShowsItWithItsControls) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.windowTitle(), "Debugger");
    EXPECT_TRUE(s.emu().flags().DebugMode);
    EXPECT_EQ(d.registros()->geometry(), QRect(40, 4, 177, 53));
    EXPECT_EQ(d.disa()->geometry(), QRect(4, 64, 253, 109));
    EXPECT_TRUE(d.disa()->isReadOnly());
    EXPECT_TRUE(QFontInfo(d.disa()->font()).fixedPitch());
    EXPECT_EQ(d.disa()->palette().color(QPalette::Base), QColor(Qt::white));
    const char* captions[4] = {"&Step", "&Run", "&BreakPt", "&Close"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.button(i)->text(), captions[i]);
    EXPECT_EQ(d.button(3)->geometry(), QRect(196, 184, 57, 25));

    s.window->findChild<QAction*>("Menu_Emu_Debugg")->trigger();  // the toggle hides it again
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(s.emu().flags().DebugMode);
}

TEST(DebuggerWindow, ButtonsSetTheCommand) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    for (int i = 0; i < 4; ++i) {
        d.button(i)->click();
        EXPECT_EQ(s.emu().flags().DebugCommand, i + 1) << i;
    }
}

TEST(DebuggerWindow, TextsWithoutCarriageReturnsAndBarsAroundLineThree) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    s.window->SetDebuggerText("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6", "PC=$0000    SP=$01FD\r\nAC=$00");
    EXPECT_EQ(d.disa()->toPlainText(), "l0\nl1\nl2\nl3\nl4\nl5\nl6");
    EXPECT_EQ(d.registros()->toPlainText(), "PC=$0000    SP=$01FD\nAC=$00");

    // Where the box really lays out line 3, in the window's coordinates.
    QTextCursor c(d.disa()->document()->findBlockByNumber(3));
    const QRect line = d.disa()->cursorRect(c).translated(d.disa()->viewport()->mapTo(&d, QPoint(0, 0)));
    EXPECT_LT(d.bar(0)->geometry().bottom(), line.top() + 2);
    EXPECT_GT(d.bar(1)->geometry().top(), line.bottom() - 2);
    EXPECT_LE(d.bar(1)->geometry().top() - d.bar(0)->geometry().bottom(), d.lineHeight() + 2);
    EXPECT_EQ(d.bar(0)->width(), 253);
}

TEST(DebuggerWindow, PlacedOnTheScreenBesideTheMainWindow) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    const QRect screen = d.screen()->availableGeometry();
    // The maximized main window's left edge is the screen's: the window is kept on the screen.
    EXPECT_TRUE(screen.contains(d.frameGeometry().topLeft()));
    EXPECT_GE(d.x(), screen.left());
}

TEST(DebuggerWindow, CloseBoxWithoutALoopLeavesDebuggerModeSoOneClickShowsItAgain) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(s.emu().flags().DebugMode);
    OpenDebugger(s);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(s.emu().flags().DebugMode);
}

TEST(DebuggerWindow, CloseBoxEndsTheWaitOfARunningLoop) {
    ShownWindow s;
    LUMBRA_NEEDS_DEMO();
    s.emu().OpenRom({DemoRom(), "demo.nes"});
    DebuggerWindow& d = OpenDebugger(s);
    StopAfter stop(2);
    s.emu().SetObserver(&stop);
    // The loop waits for a button with the window up; closing it lets the run carry on without the debugger.
    QTimer::singleShot(20, &d, [&d] { d.close(); });
    s.emu().MenuStart();
    s.emu().SetObserver(nullptr);
    EXPECT_FALSE(s.emu().flags().DebugMode);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(stop.frames, 2);
    EXPECT_NE(d.registros()->toPlainText().indexOf("PC=$"), -1);  // it was refreshed while it waited
}

}  // namespace
}  // namespace lumbra::test
