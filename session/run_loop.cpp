// The run loop: the scheduler of the emulation and the only caller of the interpreter. Each pass is one
// block of eight scanlines; 32 blocks make a frame. Nothing paces it unless Limit Speed is on: it runs as fast
// as the host allows.
#include <array>
#include <string>

#include "core/disassembler.h"
#include "session/emu.h"
#include "session/input_recorder.h"
#include "settings/setting_keys.h"
#include "video/background.h"
#include "video/sprites.h"

namespace lumbra {

// State created afresh at every entry of the loop (nested loops each have their own).
struct Emu::LoopState {
    int ScanLine = 0;
    int FrameCounter = 0;
    int16_t CycleCarry = 0;
    int StepBudget = 0;
    std::array<std::string, 7> DisasmWindow;
    std::string sizeText;
    // Set when a breakpoint has just put its own text in the debugger window: the next refresh keeps it.
    bool keepShown = false;
};

namespace {
std::string JoinLines(const std::array<std::string, 7>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += "\r\n";
        s += lines[i];
    }
    return s;
}
}  // namespace

int16_t Emu::Execute(int16_t budget) {
    // Decided once per call, never per instruction: the plain interpreter pays nothing for breakpoints.
    const CpuRun run = hook_.active() ? ExecuteCpuTraced(*m_, budget, hook_) : ExecuteCpu(*m_, budget);
    if (IsFault(run.stop)) ReportFault(run.stop);
    return run.left;
}

// The emulated program reached an instruction that cannot run: the message, then the end of the program.
// Should the toolkit's end return, the loop goes on from past the opcode.
void Emu::ReportFault(CpuStop why) {
    const CpuFault fault = FaultMessage(*m_, why);
    tk_.MessageBox(fault.text, fault.title ? fault.title : kAppTitle, Icon::None);
    tk_.EndProgram();
}

Emu::LoopStep Emu::CpuStopped(LoopState& st) {
    const RunHook::Stop why = hook_.stop;
    hook_.stop = RunHook::Stop::None;
    if (why == RunHook::Stop::Hook || (observer_ && observer_->StopAtBreak(*this))) {
        f_.Paused = true;
        return LoopStep::Leave;
    }
    // At a breakpoint: step mode, the window showing the instruction about to run on its marked line 3.
    // The rolling window starts afresh, so the first Step shows that instruction there as the one just run.
    f_.DebugMode = true;
    f_.DebugCommand = 0;
    tk_.ShowDebugger(true);
    for (auto& line : st.DisasmWindow) line.clear();
    std::array<std::string, 7> shown;
    const int32_t pc = GetPC(*m_);
    for (int i = 3; i < 7; ++i) shown[i] = DisassembleLine(*m_);
    SetPC(*m_, pc);
    tk_.SetDebuggerText(JoinLines(shown), RegistersText(*m_));
    st.keepShown = true;
    return LoopStep::Block;
}

bool Emu::Yield() {
    tk_.Yield();
    return restartInnermost_;
}

void Emu::SetMenusForLoopEntry() {
    tk_.SetMenuEnabled(MenuItem::Start, false);
    tk_.SetMenuEnabled(MenuItem::Reset, true);
    tk_.SetMenuEnabled(MenuItem::Pause, true);
    tk_.SetMenuChecked(MenuItem::Pause, false);
}

// Before each instruction while the debugger drives (unless the command is Run): the box shows the lines
// of the previous refresh, then the window moves up and four lines are disassembled ahead of RegPC.
void Emu::RefreshDebugger(LoopState& st) {
    auto& w = st.DisasmWindow;
    if (st.keepShown) {
        st.keepShown = false;
    } else {
        tk_.SetDebuggerText(JoinLines(w), RegistersText(*m_));
    }
    const int32_t pc = GetPC(*m_);
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    for (int i = 3; i < 7; ++i) w[i] = DisassembleLine(*m_);
    SetPC(*m_, pc);
}

// With the Run command the window changes once per drawn frame: lines 0-2 empty, line 3 the next instruction.
void Emu::RefreshDebuggerOnFrame(LoopState& st) {
    auto& w = st.DisasmWindow;
    const int32_t pc = GetPC(*m_);
    w[0].clear();
    w[1].clear();
    w[2].clear();
    for (int i = 3; i < 7; ++i) w[i] = DisassembleLine(*m_);
    SetPC(*m_, pc);
    tk_.SetDebuggerText(JoinLines(w), RegistersText(*m_));
}

// One block run instruction by instruction under the debugger's commands (addBudget: a new block's cycles;
// without it, the rest of a block that a breakpoint interrupted). Enter when the innermost loop was asked to
// restart while waiting for a command; Leave when a hook ended the run.
Emu::LoopStep Emu::DebuggerBlock(LoopState& st, bool addBudget) {
    if (addBudget) st.StepBudget += 8 * f_.CyclesPerLine;
    do {
        if (f_.DebugCommand != 2) RefreshDebugger(st);
        // The wait looks only at the command: Step is consumed by the next wait, so one click runs one
        // instruction; Run and BreakPt never wait; Close leaves debugger mode.
        if (f_.DebugCommand == 0) tk_.Halted();
        do {
            if (f_.DebugCommand == 0) {
                if (Yield()) return LoopStep::Enter;
            } else if (f_.DebugCommand == 1) {
                f_.DebugCommand = 0;
            } else if (f_.DebugCommand == 4) {
                f_.DebugMode = false;
                tk_.ShowDebugger(false);
            }
        } while (f_.DebugCommand == 0);
        // Step runs its instruction even at a breakpoint; Run and BreakPt stop there. A stopped call ran
        // nothing and gives back the 1 it was given: the budget stays as it was.
        if (f_.DebugCommand == 1) hook_.PassNext();
        st.StepBudget = st.StepBudget + Execute(1) - 1;
        if (hook_.stop != RunHook::Stop::None && CpuStopped(st) == LoopStep::Leave) return LoopStep::Leave;
    } while (st.StepBudget > 0);
    return LoopStep::Block;
}

void Emu::RunLoop() {
    // Nesting is bounded: a start from inside a loop that is already kMaxLoopDepth deep makes the innermost
    // loop begin again from its entry (as if it had ended and a new one started in its place).
    if (depth_ >= kMaxLoopDepth) {
        restartInnermost_ = true;
        return;
    }
    ++depth_;
    LoopState st;
    // Entry, then blocks until one says leave (Paused found set, or a hook ended the run); a restart asked
    // for during a block enters afresh.
    for (LoopStep step = LoopStep::Enter; step != LoopStep::Leave;) {
        if (step == LoopStep::Enter) EnterLoop(st);
        step = RunBlock(st);
    }
    f_.Running = false;
    --depth_;
    tk_.Halted();
}

void Emu::EnterLoop(LoopState& st) {
    restartInnermost_ = false;
    st = LoopState{};
    // The size text is read once: the loop presents with it until it is entered again.
    st.sizeText = ini_.ReadSetting(setting::kSection, setting::kResolution);
    SetMenusForLoopEntry();
    f_.Paused = false;
    f_.Running = true;
    ConfigurarVideo();
    if (f_.DebugMode) tk_.ShowDebugger(true);
    if (observer_) observer_->LoopEntered(*this);
}

// One block of eight scanlines: the CPU's share, the yield, then what the new scanline brings. Every yield
// may run a command that asks the innermost loop to restart; the block then ends there.
Emu::LoopStep Emu::RunBlock(LoopState& st) {
    if (f_.DebugMode) {
        const LoopStep end = DebuggerBlock(st, true);
        if (end != LoopStep::Block) return end;
    } else {
        st.CycleCarry = Execute(static_cast<int16_t>(st.CycleCarry + 8 * f_.CyclesPerLine));
        if (hook_.stop != RunHook::Stop::None) {
            if (CpuStopped(st) == LoopStep::Leave) return LoopStep::Leave;
            // At a breakpoint the rest of this block's cycles run under the debugger.
            st.StepBudget = st.CycleCarry;
            st.CycleCarry = 0;
            const LoopStep end = DebuggerBlock(st, false);
            if (end != LoopStep::Block) return end;
        }
    }
    if (Yield()) return LoopStep::Enter;

    st.ScanLine += 8;
    if (st.ScanLine == 256) st.ScanLine = 0;
    if (st.ScanLine == 232) {
        // Vertical blank begins: bit 7 set, bit 6 kept, bits 0-5 cleared; then the NMI when it is enabled.
        m_->PpuStatus = static_cast<uint8_t>((m_->PpuStatus & 0xC0) | 0x80);
        if (m_->PpuCtrl & 0x80) EnterNmi(*m_);
    }
    if (st.ScanLine == 8) {
        m_->PpuStatus &= 0x7F;  // vertical blank ends; a frame is counted
        ++frames_;
        ++st.FrameCounter;
        if (st.FrameCounter >= f_.FrameSkip) {
            st.FrameCounter = 0;
            DrawFrame(st);
            if (Yield()) return LoopStep::Enter;
        }
        if (Paced()) tk_.PaceFrame();
        if (observer_) observer_->FrameCounted(*this);
        RecordFrame();
        FrameBegins();
    }
    if (st.ScanLine == 248 && m_->SpriteMem[0] != 0) m_->PpuStatus |= 0x40;  // sprite 0 hit
    if (observer_) observer_->BlockDone(*this, st.ScanLine);
    return f_.Paused ? LoopStep::Leave : LoopStep::Block;
}

// While recording, the keys pressed since the last counted frame reach the pad now.
void Emu::RecordFrame() {
    if (!recorder_) return;
    m_->PadState = recordedPad_;
    recorder_->Record(frames_, recordedPad_);
}

void Emu::DrawFrame(LoopState& st) {
    DrawBackground(*m_, *s_);
    DrawSprites(*m_, *s_);
    Present(st.sizeText);
    if (f_.DebugCommand == 2) RefreshDebuggerOnFrame(st);
}

}  // namespace lumbra
