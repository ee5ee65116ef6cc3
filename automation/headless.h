#pragma once
// The headless program: the same start-up, Open command and run loop as the desktop program, driven by a
// toolkit that has no window. Used by `lumbra32 --headless`, by the end-to-end tests and the benchmarks.
#include <optional>
#include <string>

#include "session/toolkit.h"
#include "automation/command_line.h"

namespace lumbra {

// Runs the program headless and returns its exit status (0, 1 for an output that could not be written,
// 2 for a failed first Open, 3 after a fatal message; fatal messages exit from inside the run).
int RunHeadless(const RunOptions& options);

// A toolkit with no window: message boxes become "TITLE: TEXT" lines on stderr and are answered at once;
// the open-file question is answered with one fixed file; the fatal end exits with status 3.
class HeadlessToolkit : public NullToolkit {
public:
    explicit HeadlessToolkit(std::string romPath) : rom_(std::move(romPath)) {}
    void MessageBox(const std::string& text, const std::string& title, Icon icon) override;
    void EndProgram() override;
    std::optional<FileChoice> AskOpenFileName(const std::string& filter) override;
    // There is no window: nothing ever shows the display picture (--snapshot writes the drawing picture).
    bool ShowsDisplayPicture() const override { return false; }

    // Called before the fatal exit, so that a trace file is complete.
    void (*beforeExit)(void*) = nullptr;
    void* beforeExitArg = nullptr;

private:
    std::string rom_;
};

}  // namespace lumbra
