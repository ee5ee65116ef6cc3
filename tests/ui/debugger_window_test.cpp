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
    EXPECT_TRUE(s.emu().debugger().on());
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
    EXPECT_FALSE(s.emu().debugger().on());
}

TEST(DebuggerWindow, ButtonsSetTheCommand) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    for (int i = 0; i < 4; ++i) {
        d.button(i)->click();
        EXPECT_EQ(s.emu().debugger().command(), static_cast<DebugCommand>(i + 1)) << i;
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

// Its right edge on the main window's left edge and vertically centred on the screen (by its designed
// height); beside a main window too near the screen's left edge (a maximized one lies on it) it is kept
// on the screen, at its left edge.
TEST(DebuggerWindow, PlacedBesideTheMainWindowCentredAndKeptOnTheScreen) {
    ShownWindow s;
    const QRect screen = s.window->screen()->geometry();
    const QRect avail = s.window->screen()->availableGeometry();
    const struct {
        int mainLeft;
        bool beside;
    } cases[] = {{screen.left() + 400, true}, {screen.left() + 100, false}, {screen.left(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainLeft);
        QWidget main;
        main.resize(200, 150);
        main.move(c.mainLeft, screen.top() + 30);  // where its frame goes
        main.show();
        ASSERT_EQ(main.frameGeometry().left(), c.mainLeft);
        DebuggerWindow d(s.emu(), &main);
        const QRect placed = d.frameGeometry();
        if (c.beside) {
            EXPECT_EQ(placed.right() + 1, c.mainLeft);
        } else {
            EXPECT_EQ(placed.left(), avail.left());
        }
        EXPECT_EQ(placed.top(), screen.top() + (screen.height() - d.height()) / 2);
    }
    // The window the menu opens is placed by the same rule beside the maximized main window.
    DebuggerWindow& d = OpenDebugger(s);
    EXPECT_EQ(d.frameGeometry().left(), avail.left());
    EXPECT_EQ(d.frameGeometry().top(), screen.top() + (screen.height() - d.height()) / 2);
}

TEST(DebuggerWindow, CloseBoxWithoutALoopLeavesDebuggerModeSoOneClickShowsItAgain) {
    ShownWindow s;
    DebuggerWindow& d = OpenDebugger(s);
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(s.emu().debugger().on());
    OpenDebugger(s);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(s.emu().debugger().on());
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
    EXPECT_FALSE(s.emu().debugger().on());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(stop.frames, 2);
    EXPECT_NE(d.registros()->toPlainText().indexOf("PC=$"), -1);  // it was refreshed while it waited
}

}  // namespace
}  // namespace lumbra::test
