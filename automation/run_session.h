#pragma once
// The run of the ROM given on the command line, shared by the desktop and the headless program: it applies
// the start options (--reset-vector, --pc, --load-state), counts frames and ends the run (--frames), drives the pad script
// (--input), owns the trace writer (--trace), and writes the outputs after the run (--dump-ram, --snapshot,
// --bench). Qt-free.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/c_file.h"
#include "core/cpu6502.h"
#include "automation/command_line.h"
#include "debug/cpu_hooks.h"
#include "automation/expectations.h"
#include "session/input_recorder.h"
#include "automation/measured_run.h"
#include "automation/frame_hashes.h"
#include "automation/test_protocols.h"

namespace lumbra {

// Writes one line per instruction before it runs:
// "PPPP  BB BB BB  MNE OPERAND     A:XX X:XX Y:XX P:XX SP:XX CYC:N".
// With symbols, each line ends in two spaces and the name of its address, when it has one.
class TraceWriter : public TraceHook {
public:
    explicit TraceWriter(std::FILE* out, const Symbols* symbols = nullptr) : out_(out), symbols_(symbols) {}
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override;

private:
    std::FILE* out_;
    const Symbols* symbols_;
};

// The line TraceWriter writes for the machine's state and the cycles since the run started.
std::string TraceLine(const Machine& m, uint64_t cycles);

class RunSession : public MeasuredRun {
public:
    // options must outlive the session.
    explicit RunSession(const RunOptions& options);
    ~RunSession() override;
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Before the load handler: becomes emu's observer, sets the reset-vector flag and the breakpoints,
    // opens the golden trace and makes the recorder. The output files (the trace, the recording) are
    // opened only when the loop is first entered, after the settings and the cartridge have been read, so
    // that even a clash no check foresaw cannot make the run read a file it has just emptied. One that
    // cannot be opened then is named on stderr ("lumbra32: cannot write FILE"), the run ends before its
    // first instruction and Finish returns 1 without writing the other outputs.
    bool Begin(Emu& emu);
    // Right before the command line's Open: the keys the pad script holds at frame 0; the recording starts.
    void BeforeOpen(Emu& emu);
    // After the run: Stop, then the RAM dump, the snapshot, the breakpoint reached, the bench line, and
    // the expectations (picture, RAM, trace). Returns 0, or 1 when an output could not be written or an
    // expectation failed (each said in one line on stderr).
    int Finish();
    // Lets go of the emulator (no more trace lines, pad script or frame limit) and closes the trace file,
    // reporting a failed write or close; false then. Also what a fatal end or a failed Open calls.
    bool Stop();

    // The pad script's keys due by the current frame, through the same handlers as the keyboard.
    void ApplyInput(Emu& emu);

    // A run without a window, or one that ends by itself, stops at a breakpoint and says where; in the
    // window otherwise the debugger opens there.
    bool StopAtBreak(Emu& emu) override;
    // After the command line's Open: --load-state's file is checked against the cartridge and loaded. A
    // file that cannot be read or is refused is said in one line on stderr (in a box in a window that is
    // not measuring); the run then ends before its first instruction and Finish returns 1 without writing
    // any output.
    void Opened(Emu& emu) override;

    // An output file could not be opened at the start of the run.
    bool outputFailed() const { return outputFailed_; }

protected:
    void Started(Emu& emu) override;
    void FrameDrawn(Emu& emu) override;
    void Counted(Emu& emu) override { ApplyInput(emu); }

private:
    // Ends the run before the first instruction when an output could not be opened.
    struct EndAtOnce : TraceHook {
        bool BeforeInstruction(const Machine&, int) override { return false; }
    };
    bool OpenOutputs(Emu& emu);
    bool started_ = false;
    bool outputFailed_ = false;
    bool stateTried_ = false, stateRefused_ = false;
    EndAtOnce endAtOnce_;
    const RunOptions& o_;
    Emu* emu_ = nullptr;
    size_t nextStep_ = 0;
    CFile traceFile_;
    std::unique_ptr<TraceWriter> traceWriter_;
    std::unique_ptr<TraceComparer> traceComparer_;
    HookList hooks_;
    std::unique_ptr<InputRecorder> recorder_;
    std::optional<std::string> breakText_;
    std::unique_ptr<TestPorts> ports_;
    CFile hashFile_;
    std::unique_ptr<FrameHashComparer> hashComparer_;
};

// Prints "lumbra32: cannot write FILE" on stderr, the name escaped for the terminal.
void ReportCannotWrite(const std::string& path);

}  // namespace lumbra
