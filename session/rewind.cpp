// Rewind: keeping the history of play at every frame boundary, and playing it backwards.
#include <algorithm>

#include "core/parse_number.h"
#include "session/emu.h"
#include "session/emu_state.h"
#include "session/input_recorder.h"

namespace lumbra {

namespace {

// 64 MiB for the ten minutes asked for at least.
constexpr size_t kBytesPerMinute = (size_t{64} << 20) / 10;

int RewindMinutesFromSetting(const std::string& text) {
    const NumberFormat<int> minutes{.allowSign = false, .min = 1, .max = setting::kMaxRewindMinutes};
    const auto r = ParseNumber<int>(text, minutes);
    return r.error == NumberError::NotANumber ? setting::kDefaultRewindMinutes : r.value;
}

}  // namespace

void Emu::StartHistory() {
    if (history_) return;
    RewindHistory::Limits limits;
    limits.budgetBytes = kBytesPerMinute * static_cast<size_t>(rewindMinutes_);
    limits.maxFrames = 60L * 60 * rewindMinutes_;
    history_ = std::make_unique<RewindHistory>(limits);
    // From now on the keys reach the pad where a frame begins, as while recording.
    if (!recorder_) recordedPad_ = machine().PadState;
    stateDue_ = true;
}

void Emu::StopHistory() {
    if (!history_) return;
    history_.reset();
    rewinding_ = false;
    if (!recorder_) machine().PadState = recordedPad_;
}

void Emu::MenuRewind() {
    if (history_) {
        StopHistory();
    } else {
        StartHistory();
    }
    StoreFlag(setting::kRewind, history_ != nullptr);
    tk_.SetMenuChecked(MenuItem::Rewind, history_ != nullptr);
}

void Emu::LoadRewindSettings() {
    rewindMinutes_ = RewindMinutesFromSetting(ini_.ReadSetting(setting::kSection, setting::kRewindMinutes));
    const std::string on = ini_.ReadSetting(setting::kSection, setting::kRewind);
    StopHistory();
    if (on.empty() ? rewindByDefault_ : on == setting::kOn) StartHistory();
    tk_.SetMenuChecked(MenuItem::Rewind, history_ != nullptr);
}

void Emu::SetRewinding(bool on) {
    if (on == rewinding_) return;
    rewinding_ = on && history_;
    if (on) {
        rewound_ = false;
        return;
    }
    if (!rewound_ || !history_) return;
    // Going on from the frame rewound to, with the pad as it is held now: that frame's pad is this one, and
    // a recording says so from that frame on.
    const long frame = framesCounted();
    ApplyDueReleases();  // what is held now reaches the pad now, at the frame boundary rewound to
    machine().PadState = recordedPad_;
    history_->CutAfter(frame - 1);
    history_->AddPad(frame, recordedPad_);
    if (recorder_) {
        recorder_->CutAfter(frame - 1);
        recorder_->Record(frame, recordedPad_);
    }
}

// At every frame boundary while the history is kept: the pad the next frame runs with, and a state every
// interval (and at the first frame of every loop entry, since the frames before an entry cannot be run
// again into the frames after it: the entry starts the sequence afresh).
void Emu::KeepHistory() {
    const long frame = framesCounted();
    history_->AddPad(frame, machine().PadState);
    if (!stateDue_ && !history_->StateDue(frame)) return;
    stateDue_ = false;
    // Without the display picture (a fifth of the size): loaded, it is made again from the drawing picture.
    const Console& c = *console_;
    EncodeState({c.machine(), c.screens(), Sequencer()}, c.cart().ImageHash, false, rewindState_);
    history_->AddState(frame, rewindState_);
}

// One frame back, in the place of one block at a frame boundary: the newest state at or before the frame
// before this one is loaded and the frames after it are run again with their pads (quietly: no yield, no
// trace, no recording), each drawn frame presented as the loop presents it; then the frame's time is waited
// for, whatever Limit Speed says, so that rewinding goes at the console's speed.
Emu::LoopStep Emu::RewindBlock(LoopState& st) {
    ShowOwnScreens();
    const long target = framesCounted() - 1;
    long at = 0;
    if (target >= history_->OldestFrame() && history_->StateAtOrBefore(target, at, rewindState_) &&
        LoadState(*this, rewindState_)) {
        machine().PadState = history_->Pad(at).value_or(machine().PadState);
        for (long frame = at + 1; frame <= target; ++frame) {
            for (;;) {
                if (console_->RunBlockCpu(f_.CyclesPerLine).stop != CpuStop::Budget) break;
                const BlockEnd end = console_->EndBlock(f_.FrameSkip);
                if (end.frameDrawn) Present(st.sizeText);
                if (end.frameCounted) break;
            }
            machine().PadState = history_->Pad(frame).value_or(machine().PadState);
        }
        rewound_ = true;
        tk_.RequestRepaint();
    }
    if (Yield()) return LoopStep::Enter;
    tk_.PaceFrame();
    if (observer_) observer_->BlockDone(*this, console_->sequencer().ScanLine);
    return f_.Paused ? LoopStep::Leave : LoopStep::Block;
}

}  // namespace lumbra
