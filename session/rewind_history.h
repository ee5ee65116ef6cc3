#pragma once
// Rewind's history: the machine's whole state every few frames and the pad of every frame, within a memory
// budget, at least a number of frames back (less only when the budget is too small), the oldest forgotten
// first. Going back to a frame means loading the newest
// state at or before it and running the frames after that state again with the pads they had, which gives the
// very same machine (the emulation is exact and takes nothing else from outside).
//
// The states are kept small: every keyEvery-th state is a key, compressed whole; the states between are
// stored as their difference (XOR) from the key before them, compressed, which is mostly zeros (most of the
// machine does not change in a second). Qt-free; the states are byte strings of any one size.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct ZSTD_CCtx_s;

namespace lumbra {

class RewindHistory {
public:
    struct Limits {
        size_t budgetBytes = size_t{64} << 20;  // states and pads together
        long maxFrames = 10L * 60 * 60;         // kept at least this far back: ten minutes of frames
        int interval = 30;                      // frames between two states
        int keyEvery = 20;                      // states per key state
    };
    explicit RewindHistory(Limits limits);

    const Limits& limits() const { return limits_; }

    // The pad that the frame after counted frame `frame` runs with. Frames come one after the other; a frame
    // that does not follow the last one starts the pads afresh (and forgets the states, which need them).
    void AddPad(long frame, uint8_t pad);
    // Whether a state is due at this frame (every `interval` frames, and whenever none is kept).
    bool StateDue(long frame) const;
    // The state at counted frame `frame` (after its pad was added). Then the oldest go while over budget.
    void AddState(long frame, std::span<const uint8_t> state);

    bool Empty() const { return entries_.empty(); }
    // The oldest frame that can be gone back to (the oldest state's), and the newest frame with a pad.
    long OldestFrame() const;
    long NewestFrame() const;
    // The newest state at or before `frame` into out, with its frame; false when there is none.
    bool StateAtOrBefore(long frame, long& at, std::vector<uint8_t>& out) const;
    // The pad added for `frame`, if it is kept.
    std::optional<uint8_t> Pad(long frame) const;
    // Forgets every state after `frame` and the pads after it (the session goes on from there).
    void CutAfter(long frame);
    void Clear();

    // Memory held: compressed states and pads.
    size_t bytes() const { return bytes_ + pads_.size(); }
    size_t states() const { return entries_.size(); }

private:
    struct Entry {
        long frame = 0;
        bool key = false;
        size_t rawSize = 0;
        std::vector<uint8_t> data;  // compressed whole (key) or XOR against the key before it
    };
    void Forget();
    bool Decode(size_t index, std::vector<uint8_t>& out) const;

    Limits limits_;
    std::deque<Entry> entries_;
    std::deque<uint8_t> pads_;
    long padBase_ = 0;  // the frame of pads_[0]
    size_t bytes_ = 0;
    int sinceKey_ = 0;
    std::vector<uint8_t> key_;  // the newest key state, whole (the base of the states after it)
    bool keyValid_ = false;
    mutable std::vector<uint8_t> scratch_;
    // One compression context for every state: made once, not at each compression.
    struct FreeContext {
        void operator()(ZSTD_CCtx_s* c) const;
    };
    std::unique_ptr<ZSTD_CCtx_s, FreeContext> context_;
    mutable long cachedKeyFrame_ = -1;  // the key whole in cachedKey_, for steps back one after another
    mutable std::vector<uint8_t> cachedKey_;
};

}  // namespace lumbra
