// The About window: its fixed texts and places, the timer that animates the stars, the pointer as centre and
// the two buttons that show their message and close it.
#include "ui/about_window.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace lumbra::test {
namespace {

TEST(AboutWindow, TextsPlacesAndTimer) {
    AboutWindow w(nullptr);
    EXPECT_EQ(w.windowTitle(), "About Lumbra 32");
    EXPECT_EQ(w.size(), QSize(352, 273));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // False only when both hints are absent, so neither button may be offered.
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const struct {
        const char* name;
        const char* text;
        QRect place;
    } labels[] = {
        {"Label1", "Lumbra is being programed since January of 1999. And had been ported to Win32 on November of 1999.",
         QRect(8, 0, 337, 49)},
        {"Label4", "Don't Distribute this Emulator With ROMs, if ya do so, will be killing Programer's Honor Code.",
         QRect(8, 64, 337, 41)},
        {"Label2", "Lumbra Team, is NOT afiliated with Nintendo in any kind.", QRect(8, 192, 345, 41)},
    };
    for (const auto& l : labels) {
        // Looked up by object name, so renaming a widget in the window breaks the test even if
        // nothing visible changes.
        auto* label = w.findChild<QLabel*>(l.name);
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->geometry(), l.place);
    }
    auto* picture = w.findChild<QLabel*>("Picture1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(100, 32));
    EXPECT_EQ(w.findChild<QPushButton*>("command1")->text(), "&We Rulz !");
    EXPECT_EQ(w.findChild<QPushButton*>("Command2")->text(), "We Sux !");
    auto* timer = w.findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1);
    // The timer must run from construction on, as the window is never shown here.
    EXPECT_TRUE(timer->isActive());
}

TEST(AboutWindow, TicksPaintStarsAndThePointerMovesTheCentre) {
    AboutWindow w(nullptr);
    // The centre starts in the middle of the window, in units of 15 to a pixel: 352 * 15 / 2 =
    // 2640 across and 273 * 15 / 2 = 2047.5 down.
    EXPECT_EQ(w.field().CenterX, 2640);
    EXPECT_EQ(w.field().CenterY, 2047.5);
    // With the timer stopped, the picture comes from the 40 direct calls alone.
    w.findChild<QTimer*>("Timer1")->stop();
    for (int i = 0; i < 40; ++i) w.Tick();
    int lit = 0;
    const QImage& img = w.backing();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) lit += img.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 101);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 20), QPointF(10, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the new centre can be read at once: pixel
    // (10, 20) times 15 gives (150, 300).
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.field().CenterX, 150);
    EXPECT_EQ(w.field().CenterY, 300);
}

// The defaults match neither expected box, so a box that was never noted fails the comparisons.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
};

// Waits for a message box to appear, notes it and presses its OK button.
void AnswerNextBox(SeenBox& seen) {
    // Runs from a timer because the click that opens the box does not return until the box is
    // closed; the box's own event loop fires it. seen is captured by reference and must outlive
    // the wait.
    QTimer::singleShot(5, [&seen] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible()) continue;
            // Noted before the click, which closes the box.
            seen = {box->icon(), box->windowTitle(), box->text()};
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // No visible box yet, so look again in another 5 ms.
        AnswerNextBox(seen);
    });
}

TEST(AboutWindow, EachButtonShowsItsMessageAndCloses) {
    const struct {
        const char* button;
        QMessageBox::Icon icon;
        const char* title;
        const char* text;
    } cases[] = {
        {"command1", QMessageBox::Information, "VizEZUvare !", "Tankz for Supporting Us !"},
        {"Command2", QMessageBox::Critical, "You Bastard !",
         "Ah.... You Bastard !! If you don't like us, why are you using this emulator ?? Delete this now !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AboutWindow w(nullptr);
        w.show();
        SeenBox seen;
        // Must be armed before the click, or nothing would be there to close the box and the test
        // would hang.
        AnswerNextBox(seen);
        w.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.text, c.text);
        // The window object still exists at this point, so these two checks show that closing
        // hides it and stops its timer, without help from the destructor.
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.findChild<QTimer*>("Timer1")->isActive());
    }
}

}  // namespace
}  // namespace lumbra::test
