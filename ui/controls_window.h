#pragma once
// View > Controls...: the bindings of every action (session/bindings.h), changed by pressing the key or
// gamepad button to bind. A row's "Bind..." (or a double click) waits for the next key, with the modifiers
// held with it, or gamepad button, which then belongs to that action alone (Escape gives up the wait);
// "Clear" unbinds the row, "Defaults" brings back every default. OK stores the bindings in section "Keys"
// and puts them in force; Cancel and the close box leave the bindings as they were.
#include <QDialog>
#include <functional>
#include <optional>

#include "session/bindings.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace lumbra {

class Emu;

class ControlsWindow : public QDialog {
public:
    // setPadCapture: the window's gamepad reading hands the next button to the function given (null: back
    // to the game).
    using PadCapture = std::function<void(PadButton)>;
    ControlsWindow(Emu& emu, std::function<void(PadCapture)> setPadCapture, QWidget* owner);
    ~ControlsWindow() override;

    // Shows the bindings in force, modally, and stores what OK leaves.
    int exec() override;

    // The bindings as the window shows them now.
    const Bindings& shown() const { return edited_; }
    QTableWidget* table() const { return table_; }
    // The action waiting for an input, if any.
    std::optional<Action> waiting() const { return waiting_; }
    // Starts waiting for the input of the row's action (what "Bind..." does).
    void StartBinding(int row);
    // Takes an input for the waiting action (a key or a gamepad button), as if it had been pressed.
    void TakeInput(const Input& in);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void StopWaiting();
    void Accept();

    Emu& emu_;
    std::function<void(PadCapture)> setPadCapture_;
    Bindings edited_;
    std::optional<Action> waiting_;
    QTableWidget* table_ = nullptr;
    QLabel* prompt_ = nullptr;
};

}  // namespace lumbra
