// Opening cartridges from the window besides the Open dialog: File > Recent and dropping a file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "desktop/recent_files.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

// Rebuilds the Recent menu before reading it, so the result follows the settings as they stand
// now. A disabled entry gets a "(disabled) " prefix, which keeps the placeholder of an empty list
// from passing for a file.
QStringList Entries(MainWindow& w) {
    w.RefreshRecentMenu();
    QStringList texts;
    for (QAction* a : w.recentMenu()->actions()) texts << (a->isEnabled() ? a->text() : "(disabled) " + a->text());
    return texts;
}

// Answers every message box until the end of the scope, keeping their texts.
struct AnswerBoxes {
    QStringList texts;
    QTimer timer;
    AnswerBoxes() {
        // A modal box holds up the call that opened it, so the answer has to come from a timer
        // that fires while the box waits.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is another kind of dialog;
            // those are left alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start();
    }
};

TEST(RecentMenu, ListsOpenedCartridgesNewestFirstAndOpensThem) {
    ShownWindow s;
    LUMBRA_NEEDS_DEMO();
    MainWindow& w = *s.window;
    EXPECT_EQ(Entries(w), QStringList({"(disabled) (empty)"}));
    // The same cartridge under a second path: entries are told apart by path, not by content.
    const std::string copy = s.home.file("copy of demo.nes");
    std::filesystem::copy_file(DemoRom(), copy);

    // The emulator keeps the address of this one object. Each later assignment renews the limit in
    // place, so every open gets its own two frames without setting the observer again.
    StopAfter stop(1L << 40);
    s.emu().SetObserver(&stop);
    stop = StopAfter(2);
    w.OpenFile(DemoRom());
    stop = StopAfter(2);
    w.OpenFile(copy);
    stop = StopAfter(2);
    w.OpenFile(DemoRom());
    // Three opens give two entries: opening the first path again moves it to the front instead of
    // listing it twice.
    EXPECT_EQ(Entries(w), QStringList({QString("&1 ") + QString::fromStdString(DemoRom()),
                                       QString("&2 ") + QString::fromStdString(copy)}));

    // Choosing an entry opens it through the Open command, and it moves to the front.
    stop = StopAfter(2);
    // The copy is second at this point, so the entry numbered 2 is the one that has to move.
    w.findChild<QAction*>("mnuRecentFile2")->trigger();
    // The observer is a local that is destroyed before the window, so it is detached first.
    s.emu().SetObserver(nullptr);
    EXPECT_EQ(Entries(w).first(), QString("&1 ") + QString::fromStdString(copy));
    // The setting is expected to hold at most the first 79 characters of the path; a shorter path
    // is compared whole.
    EXPECT_EQ(s.emu().ini().ReadSetting("Recent", "File1"), copy.substr(0, 79));
}

TEST(RecentMenu, AMissingFileIsReportedAndLeavesTheList) {
    ShownWindow s;
    MainWindow& w = *s.window;
    const std::string gone = s.home.file("gone.nes");
    recent::Write(s.emu().ini(), {gone, "/elsewhere/kept.nes"});
    ASSERT_EQ(Entries(w).size(), 2);
    AnswerBoxes boxes;
    w.findChild<QAction*>("mnuRecentFile1")->trigger();
    // One box, naming the file; nothing is opened.
    EXPECT_EQ(boxes.texts, QStringList({QString::fromStdString(RecentGoneText(gone))}));
    EXPECT_FALSE(s.emu().cart().RomLoaded);
    EXPECT_EQ(Entries(w), QStringList({"&1 /elsewhere/kept.nes"}));
}

TEST(DragAndDrop, ADroppedFileOpensAsTheCommandLineRomDoes) {
    ShownWindow s;
    LUMBRA_NEEDS_DEMO();
    MainWindow& w = *s.window;
    EXPECT_TRUE(w.acceptDrops());

    QMimeData web;
    web.setUrls({QUrl("https://example.invalid/game.nes")});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the answer can be read on the next line.
    QApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData local;
    local.setUrls({QUrl::fromLocalFile(QString::fromStdString(DemoRom()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());

    StopAfter stop(3);
    s.emu().SetObserver(&stop);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(s.emu().cart().RomLoaded);  // not inside the drop itself
    // The drop only schedules the open; it runs while WaitFor handles events, and three frames
    // prove that the cartridge is running.
    EXPECT_TRUE(WaitFor([&] { return stop.frames == 3; }));
    s.emu().SetObserver(nullptr);
    EXPECT_TRUE(s.emu().cart().RomLoaded);
    EXPECT_EQ(Entries(w).first(), QString("&1 ") + QString::fromStdString(DemoRom()));
}

TEST(OpenDialog, ItsColumnsAreWideEnoughForTheirTextsAtTheFirstShowing) {
    ShownWindow s;
    s.home.Write("a game with a name.nes", std::vector<uint8_t>(40000, 0));
    std::filesystem::create_directory(s.home.file("folder"));
    QStringList clipped;
    // Set up before the dialog is asked for, since AskOpenFileName does not return until the
    // dialog is closed.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(QString::fromStdString(s.home.path().string()));
        auto* view = d->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        // The file list fills in the background; the two rows are the file and the folder made
        // above.
        WaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; });
        for (int column = 1; column <= 3; ++column) {
            // What the column's cells and heading need, against what they get.
            const int needed = std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column), view->header()->sectionSizeHint(column));
            if (view->header()->sectionSize(column) < needed)
                clipped << QString("%1: %2 < %3").arg(column).arg(view->header()->sectionSize(column)).arg(needed);
        }
        // Closes the dialog so that AskOpenFileName returns and the collected widths can be
        // checked.
        d->reject();
    });
    s.window->AskOpenFileName("NES ROMz (*.NES)|*.NES");
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(", ").toStdString();
}

}  // namespace
}  // namespace lumbra::test
