#pragma once
// The emulated machine's whole state as bytes: what decides what the machine does next (the Machine, the
// pictures the renderers carry from frame to frame, the frame sequencer's position), without the settings
// (display size, double buffer, mask, dirty rectangles, frame skip, cycles per line, idle skip), which stay
// those of the machine a state is loaded into.
//
// This is the raw in-memory form: fast to make and to apply (copies of fixed blocks, no compression), for
// states kept in memory. The file form (state_file.h) compresses it and adds what a file needs.
// Loading is all or nothing: a refused state leaves the machine as it was.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "console/console.h"
#include "core/sha256.h"
#include "video/screens.h"

namespace lumbra {

// Where the run loop stands, between two blocks of eight scan lines.
struct SequencerState {
    // True: the loop goes on from this position, pictures as they are. False: the next entry of the loop
    // starts afresh (scan line 0, the pictures cleared), as it does after Open.
    bool Resume = false;
    // With Resume: a stop (a breakpoint) ended the run in the middle of a block; the next block runs the
    // rest of that one (CycleCarry cycles, or StepBudget under the debugger) and ends it.
    bool MidBlock = false;
    int32_t ScanLine = 0;      // 0, 8, ..., 248
    int32_t FrameCounter = 0;  // the frame-skip position: counted frames since the last drawn one
    int32_t CycleCarry = 0;    // cycles the last block ran over (negative) or left (positive)
    int32_t StepBudget = 0;    // the same for blocks run instruction by instruction under the debugger
    int64_t Frames = 0;        // frames counted when the state was made (shown, not applied)
};

// The parts a state is made of and applied to.
struct StateParts {
    Machine& m;
    Screens& s;
    SequencerState& q;
};
struct ConstStateParts {
    const Machine& m;
    const Screens& s;
    const SequencerState& q;
};

// Why a state was refused.
enum class StateError {
    None,
    NotAState,        // not a state at all
    Damaged,          // truncated, or a checksum or a field that cannot be
    OtherCartridge,   // made while another cartridge image was open
    NewerFormat,      // a format version this program does not read
};

struct LoadResult {
    StateError error = StateError::None;
    // OtherCartridge: the file name of the cartridge the state was made for, when the state says.
    std::string cartridgeName;
    // NewerFormat: the version the state has.
    int formatVersion = 0;
    explicit operator bool() const { return error == StateError::None; }
};

// The raw format's version; states of every version up to this one are read.
inline constexpr uint16_t kRawStateVersion = 1;

// Makes out the state (resized to it; a reused buffer keeps its capacity and allocates nothing).
// cart: the SHA-256 of the open cartridge image, kept so that the state loads only with it.
// withDisplay: the display picture Pant[1] is included (when the saving machine keeps one: double
// buffering in a window); without it the loader rebuilds that picture from the drawing picture.
void EncodeState(const ConstStateParts& from, const Sha256Digest& cart, bool withDisplay, std::vector<uint8_t>& out);

// Checks the whole state, then applies it. *hadDisplay (when given) says whether Pant[1] was included;
// the caller rebuilds it otherwise. On any refusal nothing is changed.
LoadResult DecodeState(std::span<const uint8_t> state, const Sha256Digest& cart, const StateParts& to,
                       bool* hadDisplay = nullptr);

// The same for a whole console: its machine, pictures, sequencer and frames counted (Resume set, StepBudget
// 0), for its cartridge. Refused (nothing changed) without a laid-out cartridge or for another one. *q
// (when given) gets the state's sequencer, which is also put into the console.
void EncodeState(const Console& c, bool withDisplay, std::vector<uint8_t>& out);
LoadResult DecodeState(Console& c, std::span<const uint8_t> state, SequencerState& q, bool* hadDisplay = nullptr);

// The raw state's sequencer and cartridge hash without applying anything (for the file layer and the
// slot menu); false when the bytes are not a whole raw state.
bool PeekState(std::span<const uint8_t> state, SequencerState& q, Sha256Digest& cart);

}  // namespace lumbra
