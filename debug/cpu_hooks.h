#pragma once
// What runs before every instruction when anything needs to look: PC breakpoints, and the hooks of a run
// (the trace writer, the trace comparison). The run loop uses the hooked interpreter only while one of
// these is present; otherwise the plain interpreter runs and none of this costs anything.
#include <bitset>
#include <memory>
#include <cstdint>
#include <vector>

#include "core/cpu6502.h"
#include "core/nes_hardware.h"
#include "debug/watchpoints.h"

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

// Several data-access hooks in a row (watchpoints, the test programs' ports), each told of every access.
class DataHookList : public DataAccessHook {
public:
    void Add(DataAccessHook* hook) { hooks_.push_back(hook); }
    void Remove(DataAccessHook* hook) { std::erase(hooks_, hook); }
    bool empty() const { return hooks_.empty(); }
    void Read(Machine& m, int32_t address, Cell value, int32_t ppuAddress) override {
        for (DataAccessHook* h : hooks_) h->Read(m, address, value, ppuAddress);
    }
    void Write(Machine& m, int32_t address, Cell value, int32_t ppuAddress) override {
        for (DataAccessHook* h : hooks_) h->Write(m, address, value, ppuAddress);
    }

private:
    std::vector<DataAccessHook*> hooks_;
};

// The run loop's hook: breakpoints and watchpoints first, then the run's own hook. Says why it stopped the
// interpreter.
class RunHook : public TraceHook {
public:
    enum class Stop { None, Breakpoint, Hook, Watch };

    Breakpoints points;
    Watchpoints watches;
    // The run's data-access hooks (the test programs' ports); the watchpoints are told of accesses too.
    DataHookList data;
    TraceHook* next = nullptr;
    Stop stop = Stop::None;
    // Set by a data-access hook to end the run after the instruction that made the access.
    bool endAsked = false;
    // The watch hit of the last Stop::Watch.
    std::optional<WatchHit> lastHit;

    bool active() const {
        return next != nullptr || points.anyEnabled() || watches.anyData() || watches.anyExecute() || !data.empty();
    }
    // What the interpreter tells of data accesses while this hook is active: null when nothing looks.
    DataAccessHook* DataAccess() {
        if (watches.anyData() && data.empty()) return &watches;
        if (!watches.anyData() && !data.empty()) return &data;
        if (watches.anyData()) {
            both_.Clear(&watches, &data);
            return &both_;
        }
        return nullptr;
    }
    // After an interpreter call that ran its budget out: an end or a watch hit asked for by its last
    // instruction stops the run there.
    void AfterCall() {
        if (stop != Stop::None) return;
        if (endAsked) {
            endAsked = false;
            stop = Stop::Hook;
        } else if (watches.pending()) {
            lastHit = watches.TakeHit();
            stop = Stop::Watch;
        }
    }
    // The next instruction runs even at a breakpoint.
    void PassNext() { passNext_ = true; }
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override {
        // Asked for during the previous instruction: the run stops after it.
        if (endAsked) {
            endAsked = false;
            stop = Stop::Hook;
            return false;
        }
        if (watches.pending()) {
            lastHit = watches.TakeHit();
            stop = Stop::Watch;
            return false;
        }
        if (passNext_) {
            // The instruction a breakpoint stopped at runs when the run goes on.
            passNext_ = false;
        } else if (points.Hit(m.RegPC)) {
            stop = Stop::Breakpoint;
            passNext_ = true;
            return false;
        } else if (watches.anyExecute() && watches.CheckInstruction(m)) {
            lastHit = watches.TakeHit();
            stop = Stop::Watch;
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
    // The watchpoints and the run's hooks together.
    class Both : public DataAccessHook {
    public:
        void Clear(DataAccessHook* a, DataAccessHook* b) {
            a_ = a;
            b_ = b;
        }
        void Read(Machine& m, int32_t address, Cell value, int32_t ppu) override {
            a_->Read(m, address, value, ppu);
            b_->Read(m, address, value, ppu);
        }
        void Write(Machine& m, int32_t address, Cell value, int32_t ppu) override {
            a_->Write(m, address, value, ppu);
            b_->Write(m, address, value, ppu);
        }

    private:
        DataAccessHook* a_ = nullptr;
        DataAccessHook* b_ = nullptr;
    };
    Both both_;
    bool passNext_ = false;
};

}  // namespace lumbra
