#pragma once
// The headless program: the same start-up, Open command and run loop as the desktop program, driven by a
// toolkit that has no window. Used by `lumbra32 --headless`, by the end-to-end tests and the benchmarks.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu6502.h"
#include "core/toolkit.h"

namespace lumbra {

struct HeadlessOptions {
    std::string rom;
    std::string home;             // empty: the executable's folder
    std::optional<long> frames;   // stop after this many frames
    bool resetVector = false;
    std::optional<int32_t> pc;
    std::string input;            // pad script "FRAME:KEYS,..."
    std::string trace, dumpRam, snapshot;
    bool bench = false;
};

// One item of a pad script: from frame `frame` on, exactly the buttons in `pad` (PadState bits) are held.
struct InputStep {
    long frame = 0;
    uint8_t pad = 0;
};

// Parses "0:-,60:S,62:-,100:ZR". Items must be in ascending frame order. False with a reason otherwise.
bool ParseInputScript(const std::string& text, std::vector<InputStep>& out, std::string& error);

// Parses the arguments after --headless. Returns false with a one-line reason on a bad option or value.
bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error);

// Runs the program headless and returns its exit status (0, 2 for a failed first Open, 3 after a fatal
// message; fatal messages exit from inside the run).
int RunHeadless(const HeadlessOptions& options);

// A toolkit with no window: message boxes become "TITLE: TEXT" lines on stderr and are answered at once;
// the open-file question is answered with one fixed file; the fatal end exits with status 3.
class HeadlessToolkit : public NullToolkit {
public:
    explicit HeadlessToolkit(std::string romPath) : rom_(std::move(romPath)) {}
    void MessageBox(const std::string& text, const std::string& title, Icon icon) override;
    void EndProgram() override;
    std::optional<FileChoice> AskOpenFileName(const std::string& filter) override;

    // Called before the fatal exit, so that a trace file is complete.
    void (*beforeExit)(void*) = nullptr;
    void* beforeExitArg = nullptr;

private:
    std::string rom_;
};

// Writes one line per instruction before it runs:
// "PPPP  BB BB BB  MNE OPERAND     A:XX X:XX Y:XX P:XX SP:XX CYC:N".
class TraceWriter : public TraceHook {
public:
    explicit TraceWriter(std::FILE* out) : out_(out) {}
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override;

private:
    std::FILE* out_;
};

// The line TraceWriter writes for the machine's state and the cycles since the run started.
std::string TraceLine(const Machine& m, uint64_t cycles);

// The usage text of `lumbra32 --help`.
const char* UsageText();

}  // namespace lumbra
