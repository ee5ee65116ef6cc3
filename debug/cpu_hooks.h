#pragma once
// What runs before every instruction when anything needs to look: PC breakpoints, and the hooks of a run
// (the trace writer, the trace comparison). The run loop uses the hooked interpreter only while one of
// these is present; otherwise the plain interpreter runs and none of this costs anything.
#include <bitset>
#include <memory>
#include <cstdint>
#include <vector>

#include "core/cpu6502.h"

namespace lumbra {

struct Breakpoint {
    uint16_t address = 0;
    bool enabled = true;
};

// A list of PC breakpoints in the order they were added; each address at most once.
class Breakpoints {
public:
    const std::vector<Breakpoint>& list() const { return list_; }
    // False when the address is listed already (it is then enabled).
    bool Add(uint16_t address);
    void Remove(uint16_t address);
    void SetEnabled(uint16_t address, bool enabled);
    void Clear();
    // Asked before every interpreter call (33 a frame): kept as a flag, not a scan of the 8 KiB set.
    bool anyEnabled() const { return anyEnabled_; }
    // RegPC is 32 bits wide; only $0000-$FFFF can be a breakpoint.
    bool Hit(int32_t pc) const { return pc >= 0 && pc <= 0xFFFF && enabled_->test(static_cast<size_t>(pc)); }

private:
    void Rebuild();
    std::vector<Breakpoint> list_;
    // On the heap: 8 KiB inside the run loop's own object moved the emulator's hot state apart and cost
    // a tenth of the headless speed.
    std::unique_ptr<std::bitset<65536>> enabled_ = std::make_unique<std::bitset<65536>>();
    bool anyEnabled_ = false;
};

// Several hooks in a row; the first that stops the interpreter ends the row for that instruction.
class HookList : public TraceHook {
public:
    void Add(TraceHook* hook) { hooks_.push_back(hook); }
    bool empty() const { return hooks_.empty(); }
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override {
        for (TraceHook* h : hooks_) {
            if (!h->BeforeInstruction(m, cyclesInCall)) return false;
        }
        return true;
    }

private:
    std::vector<TraceHook*> hooks_;
};

// The run loop's hook: breakpoints first, then the run's own hook. Says why it stopped the interpreter.
class RunHook : public TraceHook {
public:
    enum class Stop { None, Breakpoint, Hook };

    Breakpoints points;
    TraceHook* next = nullptr;
    Stop stop = Stop::None;

    bool active() const { return next != nullptr || points.anyEnabled(); }
    // The next instruction runs even at a breakpoint.
    void PassNext() { passNext_ = true; }
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override {
        if (passNext_) {
            // The instruction a breakpoint stopped at runs when the run goes on.
            passNext_ = false;
        } else if (points.Hit(m.RegPC)) {
            stop = Stop::Breakpoint;
            passNext_ = true;
            return false;
        }
        if (next && !next->BeforeInstruction(m, cyclesInCall)) {
            stop = Stop::Hook;
            return false;
        }
        return true;
    }

private:
    bool passNext_ = false;
};

}  // namespace lumbra
