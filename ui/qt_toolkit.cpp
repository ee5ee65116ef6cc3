#include "ui/qt_toolkit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QDateTime>
#include <QTreeView>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "automation/command_line.h"
#include <filesystem>

#include <glib.h>

#include "ui/file_filter.h"

namespace lumbra {

namespace {

// Whether an event may be waiting, found out without polling. Qt's event loop on Linux runs on the default
// GLib main context: its sources report, when asked to prepare, whether posted events are queued (every
// wakeUp of the loop, by a post or by the window system's reader thread, counts a serial number they
// compare), window-system events are queued, or a timer is due; none of that needs a system call. Only a
// source that watches a file descriptor (a socket notifier) can be ready without saying so; then, or when
// Qt runs another event loop, this answers true and the yield polls as usual.
bool EventsMayBeWaiting() {
    static const bool glibLoop = [] {
        const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        return d && d->inherits("QEventDispatcherGlib");
    }();
    if (!glibLoop) return true;
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return true;
    gint priority = G_MAXINT;
    bool waiting = g_main_context_prepare(context, &priority);
    if (!waiting) {
        // The loop's own wake-up descriptor is always watched; its wake-ups are seen by the prepare above.
        GPollFD fds[2];
        gint timeout = -1;
        waiting = g_main_context_query(context, priority, &timeout, fds, 2) > 1;
    }
    // A source found ready stays marked so until the next full pass dispatches it.
    g_main_context_release(context);
    return waiting;
}

}  // namespace

// Every pending event runs, as with a plain processEvents; when none is waiting, the pass of the event loop
// (which polls its descriptors) is left out. The run loop yields 33 times a frame, mostly with nothing to do;
// unpaced, that is millions of times a second, and the look at GLib's sources (some ten locks of its context)
// would take half the time. So the look at every source is made at most once every kFullLook; a yield in
// between delivers the events posted to this thread (calls and events queued by the program itself, key
// events included, repaint requests), which is a single lock when there are none. Events from the window
// system, timers and descriptors are then seen at the next full look, kFullLook later at most; a paced loop
// waits for each frame in the event loop, where they run as they come.
void QtToolkit::Yield() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFullLook_ < kFullLook) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    lastFullLook_ = now;
    if (EventsMayBeWaiting()) QCoreApplication::processEvents();
}

void QtToolkit::WaitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void QtToolkit::PaceFrame() {
    using Clock = FramePacer::Clock;
    const Clock::time_point deadline = pacer_.NextDeadline(Clock::now());
    WaitUntil(deadline, [] { return Clock::now(); }, [this](std::chrono::nanoseconds left) {
        // Whole milliseconds, rounded up, so the timer never wakes the loop before the deadline for nothing.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        wake_.setSingleShot(true);
        wake_.setTimerType(Qt::PreciseTimer);
        wake_.start(static_cast<int>(std::max<decltype(ms)>(1, ms)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

namespace {
QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
        case Icon::Critical: return QMessageBox::Critical;
        case Icon::Exclamation: return QMessageBox::Warning;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Information: return QMessageBox::Information;
        case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
// The dialog's detail view starts with columns too narrow for their texts (the modification time is cut
// in the middle): each column other than the name is made as wide as its heading and a sample of its
// longest usual text, and the dialog wide enough to show them beside a readable name column, which takes
// the rest.
void ShowColumnsWhole(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    if (!view) return;
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    const QString samples[] = {QString(), QStringLiteral("1023.9 KiB"), QStringLiteral("NES File"),
                               QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)),
                                                  QLocale::ShortFormat)};
    int wanted = 0;
    for (int column = 1; column < header->count() && column < 4; ++column) {
        const QString heading = view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
        const int width = std::max(metrics.horizontalAdvance(samples[column]), metrics.horizontalAdvance(heading)) +
                          3 * metrics.averageCharWidth();
        header->resizeSection(column, width);
        wanted += width;
    }
    // The name column takes the width that is left, so nothing needs a scroll bar across.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const int nameColumn = 24 * metrics.averageCharWidth();
    dialog.resize(std::max(dialog.width(), wanted + nameColumn + 200), dialog.height());
}

}  // namespace

void QtToolkit::MessageBox(const std::string& text, const std::string& title, Icon icon) {
    if (unattended_) {
        std::fprintf(stderr, "%s: %s\n", title.empty() ? kAppTitle : title.c_str(), Printable(text).c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QtIcon(icon), QString::fromStdString(title.empty() ? kAppTitle : title),
                    QString::fromStdString(text), QMessageBox::Ok, owner_);
    box.exec();
}

void QtToolkit::EndProgram() {
    std::fflush(nullptr);
    std::exit(3);
}

std::optional<FileChoice> QtToolkit::AskOpenFileName(const std::string& filter) {
    // File names travel as the system's bytes (QFile::encodeName), so a name in any encoding opens.
    std::string chosen;
    if (preset_) {
        chosen = *preset_;
        preset_.reset();
    } else {
        // Qt's own dialog (the same on every desktop): AnyFile, so a typed name is taken as it stands.
        QFileDialog dialog(owner_, QString(), lastFolder_, QString::fromStdString(QtFileFilter(filter)));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        ShowColumnsWhole(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString name = dialog.selectedFiles().constFirst();
        lastFolder_ = QFileInfo(name).absolutePath();
        chosen = QFile::encodeName(name).toStdString();
    }
    if (chosen.empty()) return std::nullopt;
    return FileChoice{chosen, std::filesystem::path(chosen).filename().string()};
}

}  // namespace lumbra
