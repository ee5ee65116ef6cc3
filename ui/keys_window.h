#pragma once
// The Keys window: which keys stand for the pad's buttons, and the program's own keys, read from the
// bindings (session/bindings.h) each time it is shown, so it documents the table in force. Modal; its OK
// button hides it, and the main window keeps it between showings.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace lumbra {

class Bindings;

class KeysWindow : public QDialog {
public:
    explicit KeysWindow(QWidget* owner);
    QPushButton* okButton() const { return ok_; }

    // Fills the texts from the bindings and sizes the window to them.
    void Refresh(const Bindings& bindings);

private:
    QLabel* pad_[5] = {};
    QLabel* actions_ = nullptr;
    QPushButton* ok_;
};

// The five pad lines of the Keys window ("Z = Button A", "Cursor Keys = Pad" while the arrows move) and the
// list of every other action with its inputs, one "Action: inputs" line each.
QString PadKeysLine(const Bindings& bindings, int index);
QString ActionLines(const Bindings& bindings);

}  // namespace lumbra
