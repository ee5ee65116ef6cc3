#pragma once
// The debugger: its mode, its commands and the window of disassembled lines it shows. The run loop asks it
// what to do before each instruction it steps and shows what it returns; the debugger itself calls no window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/machine.h"

namespace lumbra {

// The debugger window's buttons, in their order (button i gives command i + 1).
enum class DebugCommand : int16_t { None = 0, Step = 1, Run = 2, BreakPt = 3, Close = 4 };

// The four lines disassembled ahead of RegPC (the instruction about to run first). RegPC is left where it
// was; CurOpcode and EffAddr are those of the fourth line, as the disassembler leaves them.
std::array<std::string, 4> LookAhead(Machine& m);

// The two text boxes of the debugger window.
struct DebuggerText {
    std::string disassembly;  // seven lines, line 3 marked by the window: the next instruction
    std::string registers;
};

// What one run loop's debugger keeps (a nested loop has its own): the rolling window of seven lines, the
// cycles left to step in the current block, and whether the text on show is to stay for one more refresh.
struct DebuggerLoop {
    std::array<std::string, 7> lines;
    int StepBudget = 0;
    bool keepShown = false;
};

class Debugger {
public:
    // Step mode or Run under the debugger (the window is shown while it is on).
    bool on() const { return on_; }
    DebugCommand command() const { return command_; }
    // Single-stepping: on, and not running under the Run command.
    bool stepping() const { return on_ && command_ != DebugCommand::Run; }

    // The Debugger menu command: on (waiting for a command) or off. Returns whether it is now on.
    bool Toggle();
    // Debugger button 0..3 (Step, Run, BreakPt, Close); other numbers do nothing.
    void Button(int index);
    // Off at once, no command pending (the window was closed with no loop to tell).
    void TurnOff();

    // One turn of the wait for a command before a stepped instruction.
    enum class Turn {
        Wait,    // no command yet: wait for events
        Go,      // the command lets the instruction run
        Closed,  // Close: the debugger is off, the window goes
    };
    Turn WaitTurn();
    // Whether the wait goes on (no command yet).
    bool Waiting() const { return command_ == DebugCommand::None; }

    // At a breakpoint: step mode, waiting; the window starts afresh and shows the instruction about to run on
    // its marked line 3, and that text stays for the first refresh, so the first Step shows it as the one
    // just run.
    DebuggerText AtBreakpoint(Machine& m, DebuggerLoop& w);
    // Before each stepped instruction: the text of the previous refresh (none when it is to stay on show),
    // then the window moves up one line and four lines are disassembled ahead of RegPC.
    std::optional<DebuggerText> BeforeInstruction(Machine& m, DebuggerLoop& w);
    // Under Run, once per drawn frame: lines 0-2 empty, line 3 the next instruction.
    DebuggerText OnFrame(Machine& m, DebuggerLoop& w);

private:
    bool on_ = false;
    DebugCommand command_ = DebugCommand::None;
};

}  // namespace lumbra
