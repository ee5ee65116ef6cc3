#pragma once
// Watchpoints: stop when the program reads or writes an address of the CPU's space (its mirrors too: a watch
// on $0010 sees $0810, one on $2007 sees $200F) or a cell of picture memory through the data port ($2007),
// or when the program counter enters a range; each with an optional condition and a hit count. They see
// data accesses only (loads, stores, read-modify-writes); fetches, pointers and the stack go past the bus.
// A condition is evaluated after the access, on the registers as they were before the instruction.
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/nes_hardware.h"
#include "debug/expression.h"

namespace lumbra {

class Symbols;

enum class WatchKind : uint8_t { Read = 1, Write = 2, Access = 3, Execute = 4 };
enum class WatchSpace : uint8_t { Cpu, Ppu };

struct Watch {
    WatchKind kind = WatchKind::Write;
    WatchSpace space = WatchSpace::Cpu;
    int32_t first = 0, last = 0;  // the range, both ends included
    std::optional<Expression> condition{};
    // Stops at this hit and at every one after it (1: the first).
    long stopAtHit = 1;
    long hits = 0;
    bool enabled = true;
};

// What stopped the run: the access (or the instruction reached), where, and which watch.
struct WatchHit {
    WatchKind kind = WatchKind::Write;  // Read or Write for an access, Execute for a PC or condition stop
    WatchSpace space = WatchSpace::Cpu;
    int32_t address = 0;  // as accessed (a mirror stays a mirror), or the picture-memory cell
    int value = 0;
    int32_t pc = 0;  // the instruction that made the access, or the one about to run
    size_t watch = 0;
};

// "write $05 to $0010 (score) at $C0B7", "read $20 from PPU $2041 at $C123", "condition A == 3 at $C0B7",
// "execute $C000 (reset)"; the caller adds the frames.
std::string DescribeHit(const WatchHit& hit, const std::vector<Watch>& watches, const Symbols* symbols);

// Parses "ADDR", "ADDR-ADDR", "ppu:ADDR[-ADDR]" with an optional " if EXPR" condition and "@N" hit count:
// e.g. "score", "0200-02FF", "ppu:2000-23FF if A == 0 @10". Nothing, with a reason, otherwise.
std::optional<Watch> ParseWatch(std::string_view text, WatchKind kind, const Symbols* symbols, std::string& error);

// A condition alone (--break-if, the debug tools' condition field): checked before every instruction.
Watch ConditionWatch(Expression condition);

class Watchpoints : public DataAccessHook {
public:
    const std::vector<Watch>& list() const { return list_; }
    void Add(Watch w);
    void Remove(size_t index);
    void SetEnabled(size_t index, bool on);
    void Clear();

    // Whether any enabled watch looks at data accesses, and at instructions (PC ranges, conditions alone).
    bool anyData() const { return anyData_; }
    bool anyExecute() const { return anyExecute_; }

    // Before each instruction: true when an Execute watch stops here (the hit is then pending).
    bool CheckInstruction(const Machine& m);
    void Read(Machine& m, int32_t address, Cell value, int32_t ppuAddress) override;
    void Write(Machine& m, int32_t address, Cell value, int32_t ppuAddress) override;

    bool pending() const { return pending_.has_value(); }
    std::optional<WatchHit> TakeHit() {
        auto h = pending_;
        pending_.reset();
        return h;
    }

    // The CPU address whose watches an access of address sees: RAM folds to $0000-$07FF, the ports to
    // $2000-$2007; everything else is itself.
    static int32_t Canonical(int32_t address);

private:
    void Rebuild();
    // A data access of kind (Read or Write): the watches of its CPU address and of its picture-memory cell.
    void Seen(const Machine& m, WatchKind kind, int32_t address, Cell value, int32_t ppuAddress);
    void Access(const Machine& m, WatchKind kind, WatchSpace space, int32_t address, int32_t cell, int value);

    std::vector<Watch> list_;
    // Per canonical CPU address and per picture-memory cell: the kinds any enabled watch there looks for.
    std::unique_ptr<uint8_t[]> cpuKinds_ = std::make_unique<uint8_t[]>(0x10000);
    std::unique_ptr<uint8_t[]> ppuKinds_ = std::make_unique<uint8_t[]>(0x10000);
    bool anyData_ = false, anyExecute_ = false;
    std::optional<WatchHit> pending_;
};

}  // namespace lumbra
