#pragma once
// The parts of the toolkit that any Qt window provides: the yield, message boxes, the fatal end and the
// open-file dialog. The main window completes it with its menus, panels, pictures and child windows.
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "session/toolkit.h"
#include "session/frame_pacer.h"

class QWidget;

namespace lumbra {

class QtToolkit : public Toolkit {
public:
    // owner: the parent of the boxes and dialogs (may be null).
    explicit QtToolkit(QWidget* owner) : owner_(owner) {}

    // Lets every event posted to this thread run (menu commands, keys, debugger buttons, repaints), and at
    // most every kFullLook every other pending event too (the window system's, timers), then returns.
    void Yield() override;
    void WaitForEvents() override;
    // A modal box with one OK button; the icon as the program names it, the given title. In an unattended
    // run, one line "TITLE: TEXT" on standard error instead, answered at once, as without a window.
    void MessageBox(const std::string& text, const std::string& title, Icon icon) override;
    // A run that ends by itself (--frames, --bench) is measured or scripted: nobody is there to click, so no
    // box may wait for one. A fatal message then ends the program with its status at once.
    void SetUnattended(bool on) { unattended_ = on; }
    // Ends the program at once with status 3 (called after a fatal message box has been closed).
    void EndProgram() override;
    // The open-file dialog. A typed name that names no existing file is returned as it stands, so the
    // caller reports it like any file it cannot read. The dialog is gone when this returns.
    std::optional<FileChoice> AskOpenFileName(const std::string& filter) override;

    // Limit Speed: waits for the deadline of this frame, 1/60 s after the previous one. The wait sleeps in the
    // event loop (a precise timer wakes it at the deadline) and handles every event that arrives meanwhile,
    // so keys reach the pad and menus work while the emulation waits; it never spins.
    void PaceFrame() override;

    // The next open-file question is answered with this file, without a dialog (the ROM of the command line).
    void AnswerNextOpen(const std::string& fileName) { preset_ = fileName; }

private:
    QWidget* owner_;
    bool unattended_ = false;
    std::optional<std::string> preset_;
    QString lastFolder_;  // the dialog opens where the previous choice was made
    FramePacer pacer_;
    QTimer wake_;
    // How often a yield looks at every source of the event loop (see Yield).
    static constexpr std::chrono::microseconds kFullLook{250};
    std::chrono::steady_clock::time_point lastFullLook_{};
};

}  // namespace lumbra
