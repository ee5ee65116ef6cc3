// Rewind's history: every state and pad it still holds comes back exactly, within its budget, after cuts.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "session/rewind_history.h"

namespace lumbra::test {
namespace {

// A machine-like state: mostly the same from one state to the next, a few bytes changed each frame.
struct FakeMachine {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8192);
    void Frame(std::mt19937& r) {
        for (int i = 0; i < 12; ++i) bytes[r() % bytes.size()] = static_cast<uint8_t>(r());
    }
};

// Adds `frames` frames from `first` on to the history and to the mirror of what it should hold.
void Play(RewindHistory& h, FakeMachine& m, std::mt19937& r, long first, long frames,
          std::map<long, std::vector<uint8_t>>& states, std::map<long, uint8_t>& pads) {
    for (long f = first; f < first + frames; ++f) {
        m.Frame(r);
        const auto pad = static_cast<uint8_t>(r() % 3 == 0 ? r() : 0);
        h.AddPad(f, pad);
        pads[f] = pad;
        if (h.StateDue(f)) {
            h.AddState(f, m.bytes);
            states[f] = m.bytes;
        }
    }
}

void ExpectExact(const RewindHistory& h, const std::map<long, std::vector<uint8_t>>& states,
                 const std::map<long, uint8_t>& pads, std::mt19937& r) {
    ASSERT_FALSE(h.Empty());
    const long oldest = h.OldestFrame(), newest = h.NewestFrame();
    std::vector<uint8_t> got;
    for (int i = 0; i < 200; ++i) {
        const long f = oldest + static_cast<long>(r() % static_cast<unsigned>(newest - oldest + 1));
        long at = -1;
        ASSERT_TRUE(h.StateAtOrBefore(f, at, got)) << f;
        auto want = states.upper_bound(f);
        --want;
        ASSERT_EQ(at, want->first) << f;
        ASSERT_EQ(got, want->second) << f;
        ASSERT_EQ(h.Pad(f), pads.at(f)) << f;
    }
    long at = 0;
    EXPECT_FALSE(h.StateAtOrBefore(oldest - 1, at, got));
    EXPECT_FALSE(h.Pad(newest + 1).has_value());
}

TEST(RewindHistory, EveryStateAndPadKeptComesBackExactly) {
    std::mt19937 r(19);
    RewindHistory h({.budgetBytes = size_t{64} << 20, .maxFrames = 100000, .interval = 30, .keyEvery = 7});
    FakeMachine m;
    std::map<long, std::vector<uint8_t>> states;
    std::map<long, uint8_t> pads;
    Play(h, m, r, 0, 3000, states, pads);
    EXPECT_EQ(h.OldestFrame(), 0);
    EXPECT_EQ(h.NewestFrame(), 2999);
    EXPECT_EQ(h.states(), 100u);
    ExpectExact(h, states, pads, r);
}

TEST(RewindHistory, TheOldestGoFirstWithinTheBudgetKeepingTheFramesAsked) {
    std::mt19937 r(22);
    for (const RewindHistory::Limits limits : {RewindHistory::Limits{.budgetBytes = 60000, .maxFrames = 1000000},
                                               RewindHistory::Limits{.budgetBytes = size_t{1} << 30, .maxFrames = 900}}) {
        RewindHistory h({.budgetBytes = limits.budgetBytes, .maxFrames = limits.maxFrames, .interval = 10, .keyEvery = 5});
        FakeMachine m;
        std::map<long, std::vector<uint8_t>> states;
        std::map<long, uint8_t> pads;
        for (long f = 0; f < 5000; f += 250) {
            Play(h, m, r, f, 250, states, pads);
            EXPECT_LE(h.bytes(), limits.budgetBytes);
            // At least maxFrames back, and less than one more group of states (5 states of 10 frames).
            const long span = h.NewestFrame() - h.OldestFrame();
            EXPECT_LT(span, limits.maxFrames + 50);
            if (limits.budgetBytes > (size_t{1} << 20)) {
                EXPECT_GE(span, std::min(limits.maxFrames, f + 249));
            }
        }
        EXPECT_GT(h.OldestFrame(), 0);  // something was forgotten
        ExpectExact(h, states, pads, r);
    }
}

TEST(RewindHistory, AfterACutTheSessionGoesOnFromThere) {
    std::mt19937 r(7);
    RewindHistory h({.budgetBytes = size_t{64} << 20, .maxFrames = 100000, .interval = 30, .keyEvery = 4});
    FakeMachine m;
    std::map<long, std::vector<uint8_t>> states;
    std::map<long, uint8_t> pads;
    Play(h, m, r, 0, 2000, states, pads);
    long end = 2000;
    for (long cut : {1990L, 1500L, 1201L, 30L, 0L}) {
        h.CutAfter(cut);
        EXPECT_EQ(h.NewestFrame(), cut);
        states.erase(states.upper_bound(cut), states.end());
        pads.erase(pads.upper_bound(cut), pads.end());
        // Gone back to the state there, the machine runs differently from then on.
        std::vector<uint8_t> back;
        long at = 0;
        ASSERT_TRUE(h.StateAtOrBefore(cut, at, back));
        m.bytes = back;
        Play(h, m, r, cut + 1, 400, states, pads);
        end = cut + 401;
        EXPECT_EQ(h.NewestFrame(), end - 1);
        ExpectExact(h, states, pads, r);
    }
    // A pad that does not follow the last one starts the history afresh.
    h.AddPad(end + 5, 1);
    EXPECT_EQ(h.states(), 0u);
    EXPECT_EQ(h.Pad(end + 5), 1);
}

}  // namespace
}  // namespace lumbra::test
