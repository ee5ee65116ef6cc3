#include "ui/qt_toolkit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/file_filter.h"

namespace lumbra {

void QtToolkit::Yield() { QCoreApplication::processEvents(); }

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
}  // namespace

void QtToolkit::MessageBox(const std::string& text, const std::string& title, Icon icon) {
    QMessageBox box(QtIcon(icon), QString::fromStdString(title.empty() ? kAppTitle : title),
                    QString::fromStdString(text), QMessageBox::Ok, owner_);
    box.exec();
}

void QtToolkit::EndProgram() {
    std::fflush(nullptr);
    std::exit(3);
}

std::optional<FileChoice> QtToolkit::AskOpenFileName(const std::string& filter) {
    QString chosen;
    if (preset_) {
        chosen = QString::fromStdString(*preset_);
        preset_.reset();
    } else {
        // Qt's own dialog (the same on every desktop): AnyFile, so a typed name is taken as it stands.
        QFileDialog dialog(owner_, QString(), lastFolder_, QString::fromStdString(QtFileFilter(filter)));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().constFirst();
        lastFolder_ = QFileInfo(chosen).absolutePath();
    }
    if (chosen.isEmpty()) return std::nullopt;
    return FileChoice{chosen.toStdString(), QFileInfo(chosen).fileName().toStdString()};
}

}  // namespace lumbra
