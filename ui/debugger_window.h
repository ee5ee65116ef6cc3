#pragma once
// The debugger window: the registers, a rolling disassembly of seven lines with the next instruction on
// line 3 between two red bars, and the four buttons that tell the run loop what to do next.
#include <QWidget>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace lumbra {

class Emu;

class DebuggerWindow : public QWidget {
public:
    // Placed at once with its right edge on the main window's left edge, vertically centred on the screen,
    // and kept inside the screen.
    DebuggerWindow(Emu& emu, QWidget* mainWindow);

    // The two boxes take "\r\n"-joined lines; they are shown with the CRs removed.
    void SetTexts(const std::string& disa, const std::string& registros);

    QPlainTextEdit* registros() const { return registros_; }
    QPlainTextEdit* disa() const { return disa_; }
    QPushButton* button(int index) const { return buttons_[index]; }
    QFrame* bar(int index) const { return bars_[index]; }
    // Where line 3 of the disassembly box lies, in this window's coordinates (top and height).
    int markedLineTop() const;
    int lineHeight() const;

protected:
    // The close box acts as the Close button, so that a run loop waiting for a command is never left
    // waiting on a window that is no longer on screen; with no loop running it leaves debugger mode at once,
    // so the next Debugger command shows the window again.
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceBesides(QWidget* mainWindow);

    Emu& emu_;
    QPlainTextEdit* registros_;
    QPlainTextEdit* disa_;
    QPushButton* buttons_[4];
    QFrame* bars_[2];
};

}  // namespace lumbra
