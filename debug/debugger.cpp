#include "debug/debugger.h"

#include "core/cpu6502.h"
#include "core/disassembler.h"

namespace lumbra {

namespace {

std::string JoinLines(const std::array<std::string, 7>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += "\r\n";
        s += lines[i];
    }
    return s;
}

// Lines 3-6 of the window: the look-ahead.
void FillAhead(Machine& m, std::array<std::string, 7>& lines) {
    const std::array<std::string, 4> ahead = LookAhead(m);
    for (size_t i = 0; i < ahead.size(); ++i) lines[3 + i] = ahead[i];
}

}  // namespace

std::array<std::string, 4> LookAhead(Machine& m) {
    std::array<std::string, 4> lines;
    const int32_t pc = GetPC(m);
    for (auto& line : lines) line = DisassembleLine(m);
    SetPC(m, pc);
    return lines;
}

bool Debugger::Toggle() {
    on_ = !on_;
    if (on_) command_ = DebugCommand::None;
    return on_;
}

void Debugger::Button(int index) {
    if (index >= 0 && index <= 3) command_ = static_cast<DebugCommand>(index + 1);
}

void Debugger::TurnOff() {
    on_ = false;
    command_ = DebugCommand::None;
}

// Step is consumed by the next wait, so one click runs one instruction; Run and BreakPt never wait; Close
// turns the debugger off (and lets the rest of the block run).
Debugger::Turn Debugger::WaitTurn() {
    switch (command_) {
        case DebugCommand::None: return Turn::Wait;
        case DebugCommand::Step: command_ = DebugCommand::None; return Turn::Go;
        case DebugCommand::Close: on_ = false; return Turn::Closed;
        case DebugCommand::Run:
        case DebugCommand::BreakPt: break;
    }
    return Turn::Go;
}

DebuggerText Debugger::AtBreakpoint(Machine& m, DebuggerLoop& w) {
    on_ = true;
    command_ = DebugCommand::None;
    for (auto& line : w.lines) line.clear();
    std::array<std::string, 7> shown;
    FillAhead(m, shown);
    w.keepShown = true;
    return {JoinLines(shown), RegistersText(m)};
}

std::optional<DebuggerText> Debugger::BeforeInstruction(Machine& m, DebuggerLoop& w) {
    std::optional<DebuggerText> text;
    if (w.keepShown) {
        w.keepShown = false;
    } else {
        text = DebuggerText{JoinLines(w.lines), RegistersText(m)};
    }
    w.lines[0] = w.lines[1];
    w.lines[1] = w.lines[2];
    w.lines[2] = w.lines[3];
    FillAhead(m, w.lines);
    return text;
}

DebuggerText Debugger::OnFrame(Machine& m, DebuggerLoop& w) {
    w.lines[0].clear();
    w.lines[1].clear();
    w.lines[2].clear();
    FillAhead(m, w.lines);
    return {JoinLines(w.lines), RegistersText(m)};
}

}  // namespace lumbra
