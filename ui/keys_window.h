#pragma once
// The Keys window: which keyboard keys stand for the pad's buttons. Modal; its OK button hides it, and the
// main window keeps it between showings.
#include <QDialog>

class QPushButton;

namespace lumbra {

class KeysWindow : public QDialog {
public:
    explicit KeysWindow(QWidget* owner);
    QPushButton* okButton() const { return ok_; }

private:
    QPushButton* ok_;
};

}  // namespace lumbra
