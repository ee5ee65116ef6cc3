#include "ui/qt_toolkit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "ui/file_filter.h"

namespace lumbra {

void QtToolkit::Yield() { QCoreApplication::processEvents(); }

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
