#pragma once
// A fresh machine (opcode table built, recording toolkit attached) and small helpers to lay 6502 code and
// data straight into CpuMem.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/cpu6502.h"
#include "core/nes_hardware.h"
#include "fresh_machine.h"

namespace lumbra::test {

// xorshift64*: fixed seed, so a failure repeats.
struct Rng {
    uint64_t s;
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1DULL;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    template <class T, size_t N>
    T Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }
};

class MachineTest : public ::testing::Test {
protected:
    // Stores bytes at consecutive CpuMem cells, bypassing the bus (as the cartridge layout does).
    void Poke(int address, std::initializer_list<int> bytes) {
        for (int b : bytes) m.CpuMem[address++] = static_cast<Cell>(b);
    }
    void Vector(int address, int target) { Poke(address, {target & 0xFF, target >> 8}); }
    // Runs exactly one instruction (budget 1) and returns the remainder.
    int16_t Step() { return ExecuteCpu(m, 1).left; }

    std::unique_ptr<Machine> owner = MakeMachine();
    Machine& m = *owner;
};

}  // namespace lumbra::test
