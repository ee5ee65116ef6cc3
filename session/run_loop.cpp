// The run loop: the scheduler of the emulation and the only caller of the interpreter. Each pass is one
// block of eight scanlines; 32 blocks make a frame. Nothing paces it unless Limit Speed is on: it runs as fast
// as the host allows.
#include <array>
#include <string>

#include "core/disassembler.h"
#include "session/emu.h"
#include "session/input_recorder.h"
#include "settings/setting_keys.h"

namespace lumbra {

int16_t Emu::Execute(int16_t budget) {
    TraceHook* hook = BeginCpuCall();
    const CpuRun run = console_->RunCpu(budget, hook);
    EndCpuCall(hook);
    if (IsFault(run.stop)) ReportFault(run.stop);
    return run.left;
}

// Decided once per call, never per instruction: the plain interpreter pays nothing for breakpoints and
// watchpoints. With the hook, the watchpoints and the run's data hooks see the data accesses.
TraceHook* Emu::BeginCpuCall() {
    if (!hook_.active()) return nullptr;
    machine().DataHook = hook_.DataAccess();
    return &hook_;
}

void Emu::EndCpuCall(TraceHook* hook) {
    if (!hook) return;
    machine().DataHook = nullptr;
    hook_.AfterCall();
}

// The emulated program reached an instruction that cannot run: the message, then the end of the program.
// Should the toolkit's end return, the loop goes on from past the opcode.
void Emu::ReportFault(CpuStop why) {
    const CpuFault fault = FaultMessage(machine(), why);
    tk_.MessageBox(fault.text, fault.title ? fault.title : kAppTitle, Icon::None);
    tk_.EndProgram();
}

Emu::LoopStep Emu::CpuStopped(LoopState& st) {
    const RunHook::Stop why = hook_.stop;
    hook_.stop = RunHook::Stop::None;
    if (why == RunHook::Stop::Hook || (observer_ && observer_->StopAtBreak(*this))) {
        f_.Paused = true;
        stoppedInBlock_ = true;
        return LoopStep::Leave;
    }
    // At a breakpoint: step mode, the window showing the instruction about to run.
    const DebuggerText text = debugger_.AtBreakpoint(machine(), st.debugger);
    tk_.ShowDebugger(true);
    tk_.SetDebuggerText(text.disassembly, text.registers);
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

void Emu::ShowDebuggerText(const DebuggerText& text) { tk_.SetDebuggerText(text.disassembly, text.registers); }

// One block run instruction by instruction under the debugger's commands (addBudget: a new block's cycles;
// without it, the rest of a block that a breakpoint interrupted). Enter when the innermost loop was asked to
// restart while waiting for a command; Leave when a hook ended the run.
Emu::LoopStep Emu::DebuggerBlock(LoopState& st, bool addBudget) {
    DebuggerLoop& w = st.debugger;
    if (addBudget) w.StepBudget += 8 * f_.CyclesPerLine;
    do {
        if (debugger_.command() != DebugCommand::Run) {
            if (const auto text = debugger_.BeforeInstruction(machine(), w)) ShowDebuggerText(*text);
        }
        // The wait looks only at the command (Debugger::WaitTurn).
        if (debugger_.Waiting()) tk_.Halted();
        do {
            switch (debugger_.WaitTurn()) {
                case Debugger::Turn::Wait:
                    // Asleep until something happens: a command can only come from an event.
                    tk_.WaitForEvents();
                    if (restartInnermost_) return LoopStep::Enter;
                    break;
                case Debugger::Turn::Closed: tk_.ShowDebugger(false); break;
                case Debugger::Turn::Go: break;
            }
        } while (debugger_.Waiting());
        // Step runs its instruction even at a breakpoint; Run and BreakPt stop there. A stopped call ran
        // nothing and gives back the 1 it was given: the budget stays as it was.
        if (debugger_.command() == DebugCommand::Step) hook_.PassNext();
        w.StepBudget = w.StepBudget + Execute(1) - 1;
        if (hook_.stop != RunHook::Stop::None && CpuStopped(st) == LoopStep::Leave) return LoopStep::Leave;
    } while (w.StepBudget > 0);
    return LoopStep::Block;
}

void Emu::RunLoop() {
    // Nesting is bounded: a start from inside a loop that is already kMaxLoopDepth deep makes the innermost
    // loop begin again from its entry (as if it had ended and a new one started in its place).
    if (depth_ >= kMaxLoopDepth) {
        restartInnermost_ = true;
        return;
    }
    // This loop's state is the next entry of the loop stack; the console's sequencer is the loop's own while
    // it runs, and the interrupted loop's comes back when it ends.
    LoopState& st = loops_[static_cast<size_t>(depth_)];
    ++depth_;
    st.outer = console_->sequencer();
    // Entry, then blocks until one says leave (Paused found set, or a hook ended the run); a restart asked
    // for during a block enters afresh.
    for (LoopStep step = LoopStep::Enter; step != LoopStep::Leave;) {
        if (step == LoopStep::Enter) EnterLoop(st);
        step = RunBlock(st);
    }
    // Where this loop stood when it left is what a state saved now records: loaded, it goes on from there
    // as this loop would have gone on.
    rest_ = SequencerOf(st);
    // A run that a stop ended in the middle of a block (a breakpoint, a trace that differs) goes on with
    // the rest of that block.
    rest_.MidBlock = stoppedInBlock_;
    stoppedInBlock_ = false;
    console_->sequencer() = st.outer;
    f_.Running = false;
    --depth_;
    // A state command chosen after the last frame boundary is not left waiting for the next run: with no
    // loop active any more, it takes effect now, where this loop stopped.
    if (depth_ == 0 && stateCommand_.slot) RunStateCommand();
    tk_.Halted();
}

CpuRun Emu::RunRestOfBlock(TraceHook* hook) {
    FrameSequencer& seq = console_->sequencer();
    const CpuRun run = console_->RunCpu(seq.CycleCarry, hook);
    seq.CycleCarry = run.left;
    return run;
}

SequencerState Emu::SequencerOf(const LoopState& st) const {
    // The innermost loop's sequencer is the console's own while it runs.
    const FrameSequencer& f = console_->sequencer();
    SequencerState q;
    q.Resume = true;
    q.ScanLine = f.ScanLine;
    q.FrameCounter = f.FrameCounter;
    q.CycleCarry = f.CycleCarry;
    q.StepBudget = st.debugger.StepBudget;
    q.Frames = framesCounted();
    return q;
}

SequencerState Emu::Sequencer() const {
    if (depth_ > 0) return SequencerOf(loops_[static_cast<size_t>(depth_ - 1)]);
    SequencerState q = rest_;
    q.Frames = framesCounted();
    return q;
}

void Emu::SetSequencer(const SequencerState& q) {
    if (depth_ == 0) {
        rest_ = q;
        resumePending_ = q.Resume;
        return;
    }
    if (!q.Resume) {
        // A state that starts afresh: the loop enters again at the end of this block.
        restartInnermost_ = true;
        return;
    }
    console_->sequencer() = {q.ScanLine, q.FrameCounter, static_cast<int16_t>(q.CycleCarry)};
    loops_[static_cast<size_t>(depth_ - 1)].debugger.StepBudget = q.StepBudget;
    finishBlock_ = q.MidBlock;
}

void Emu::EnterLoop(LoopState& st) {
    restartInnermost_ = false;
    const FrameSequencer outer = st.outer;
    st = LoopState{};
    st.outer = outer;
    // After a state was loaded with no loop running, the loop goes on from the state's position with the
    // pictures as the state left them; otherwise it starts afresh.
    const bool resume = resumePending_;
    resumePending_ = false;
    stoppedInBlock_ = false;
    finishBlock_ = resume && rest_.MidBlock;
    if (resume) {
        console_->sequencer() = {rest_.ScanLine, rest_.FrameCounter, static_cast<int16_t>(rest_.CycleCarry)};
        st.debugger.StepBudget = rest_.StepBudget;
    } else {
        console_->sequencer() = FrameSequencer{};
    }
    // The size text is read once: the loop presents with it until it is entered again.
    st.sizeText = ini_.ReadSetting(setting::kSection, setting::kResolution);
    SetMenusForLoopEntry();
    f_.Paused = false;
    f_.Running = true;
    ConfigureDisplay(st.sizeText, !resume);
    if (debugger_.on()) tk_.ShowDebugger(true);
    stateDue_ = true;
    if (observer_) observer_->LoopEntered(*this);
}

// One block of eight scanlines: the CPU's share, the yield, then what the new scanline brings. Every yield
// may run a command that asks the innermost loop to restart; the block then ends there.
Emu::LoopStep Emu::RunBlock(LoopState& st) {
    // Rewinding goes back one frame at each frame boundary instead of running on.
    if (rewinding_ && history_ && !debugger_.on() && console_->sequencer().ScanLine == 8) return RewindBlock(st);
    // The rest of a block that a stop interrupted (a loaded state of such a run): its remaining cycles,
    // then the block ends as it would have.
    const bool rest = finishBlock_;
    finishBlock_ = false;
    if (debugger_.on()) {
        if (rest) {
            FrameSequencer& seq = console_->sequencer();
            st.debugger.StepBudget += seq.CycleCarry;
            seq.CycleCarry = 0;
        }
        const LoopStep end = DebuggerBlock(st, !rest);
        if (end != LoopStep::Block) return end;
    } else {
        TraceHook* hook = BeginCpuCall();
        const CpuRun run = rest ? RunRestOfBlock(hook) : console_->RunBlockCpu(f_.CyclesPerLine, hook);
        EndCpuCall(hook);
        if (IsFault(run.stop)) ReportFault(run.stop);
        if (hook_.stop != RunHook::Stop::None) {
            if (CpuStopped(st) == LoopStep::Leave) return LoopStep::Leave;
            // At a breakpoint the rest of this block's cycles run under the debugger.
            FrameSequencer& seq = console_->sequencer();
            st.debugger.StepBudget = seq.CycleCarry;
            seq.CycleCarry = 0;
            const LoopStep end = DebuggerBlock(st, false);
            if (end != LoopStep::Block) return end;
        }
    }
    if (Yield()) return LoopStep::Enter;

    const BlockEnd end = console_->EndBlock(f_.FrameSkip);
    if (end.frameCounted) {
        if (end.frameDrawn) PresentFrame(st);
        // Run-ahead runs before the wait for the deadline, so that its picture is on the screen for the whole
        // wait, as the frame's own picture is without it.
        if (runAhead_ > 0 && !debugger_.on()) RunAheadFrames(st);
        if (end.frameDrawn && Yield()) return LoopStep::Enter;
        if (Paced()) tk_.PaceFrame();
        if (observer_) observer_->FrameCounted(*this);
        RecordFrame();
        FrameBegins();
        // The frame boundary: state commands chosen while the loop ran take effect here.
        if (stateCommand_.slot) RunStateCommand();
        if (history_) KeepHistory();
    }
    if (observer_) observer_->BlockDone(*this, console_->sequencer().ScanLine);
    if (f_.Paused) return LoopStep::Leave;
    // A state loaded in this block that starts afresh.
    return restartInnermost_ ? LoopStep::Enter : LoopStep::Block;
}

// While recording, the keys pressed since the last counted frame reach the pad now.
void Emu::RecordFrame() {
    if (!recorder_ && !history_) return;
    machine().PadState = recordedPad_;
    if (recorder_) recorder_->Record(framesCounted(), recordedPad_);
}

// Run-ahead: a copy of the console, made where a frame is counted, runs runAhead_
// frames without a hook (no trace line, no breakpoint), presenting into its own pictures as the loop does;
// the screen shows those. The copy's storage is reused from frame to frame, so its pictures stay in place.
void Emu::RunAheadFrames(const LoopState& st) {
    if (!ahead_) {
        ahead_ = std::make_unique<Console>(*console_);
    } else {
        *ahead_ = *console_;
    }
    // The keys held now are the guess for the frames ahead (those pressed since this frame began included).
    ahead_->SetPad(KeyTarget());
    const bool shows = tk_.ShowsDisplayPicture();
    std::array<PictureArea, 16 * 9> changed;
    for (int frame = 0; frame < runAhead_; ++frame) {
        for (;;) {
            // A fault ahead stops the copy there; the console meets it in its own time.
            if (ahead_->RunBlockCpu(f_.CyclesPerLine).stop != CpuStop::Budget) {
                frame = runAhead_;
                break;
            }
            const BlockEnd end = ahead_->EndBlock(f_.FrameSkip);
            if (end.frameDrawn && shows) UpdateDisplay(ahead_->screens(), st.sizeText, changed.data());
            if (end.frameCounted) break;
        }
    }
    if (!showingAhead_) {
        showingAhead_ = true;
        tk_.ShowScreens(&ahead_->screens());
    }
    tk_.RequestRepaint();
}

void Emu::ShowOwnScreens() {
    if (!showingAhead_) return;
    showingAhead_ = false;
    tk_.ShowScreens(nullptr);
    tk_.RequestRepaint();
}

// After the console has drawn a frame: the presentation, and the debugger's view under the Run command.
void Emu::PresentFrame(LoopState& st) {
    Present(st.sizeText);
    if (observer_) observer_->FrameDrawn(*this);
    if (debugger_.command() == DebugCommand::Run) ShowDebuggerText(debugger_.OnFrame(machine(), st.debugger));
}

}  // namespace lumbra
