// The plain interpreter against the hooked one. The plain one makes every bus access in its own loop but a
// sprite DMA, for which it runs the instruction again in a general step, reads operand bytes as the cells
// after the opcode's and advances wait loops in one step; the hooked one takes every access through the
// console's whole bus and runs every instruction. Both must leave the same machine after every call:
// registers, flags, every cell of every memory, the ports, the cycle and instruction counts.
#include <cstdint>
#include <tuple>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using test::Rng;

struct AllowAll : TraceHook {
    bool BeforeInstruction(const Machine&, int) override { return true; }
};

auto Registers(const Machine& m) {
    return std::tie(m.RegA, m.RegX, m.RegY, m.RegSP, m.RegPC, m.FlagN, m.FlagV, m.FlagB, m.FlagD, m.FlagI, m.FlagZ,
                    m.FlagC, m.CurOpcode, m.EffAddr, m.OpValue, m.CycleCount, m.TotalCycles, m.TotalInstructions);
}
auto Hardware(const Machine& m) {
    return std::tie(m.PpuCtrl, m.PpuMask, m.PpuStatus, m.SpriteAddr, m.VramAddr, m.VramReadSkip, m.PadState,
                    m.PadShift);
}

// High bytes of absolute operands: RAM and its mirrors, the ports and their mirrors, the sound and pad page,
// $5000 up, the cartridge RAM window, the cartridge.
constexpr int kPages[] = {0x00, 0x01, 0x07, 0x08, 0x1F, 0x20, 0x21, 0x3F, 0x40, 0x4F, 0x50, 0x60, 0x7F, 0x80, 0xC0, 0xFF};
// Low bytes that reach the interesting ports and page ends: $2002, $2004, $2007, $4014, $4016, $xxFF.
constexpr int kOffsets[] = {0x00, 0x02, 0x04, 0x06, 0x07, 0x0E, 0x14, 0x16, 0x17, 0xFE, 0xFF};

// Code made only of the interpreter's own opcodes (SED aside: decimal mode ends the run at its next ADC),
// with operands spread over the address ranges above.
void LayCode(Machine& m, Rng& rng, int from, int to) {
    const auto& table = OpcodeTable();
    int a = from;
    while (a < to - 3) {
        int op;
        do op = rng.Below(256);
        while (table[op].Mode == NotEmulated || op == 0xF8);
        m.CpuMem[a++] = static_cast<Cell>(op);
        const int mode = table[op].Mode;
        const bool twoBytes = mode == Absolute || mode == AbsoluteX || mode == AbsoluteY || mode == Indirect;
        const bool oneByte = !twoBytes && mode != Implied;
        if (twoBytes) {
            m.CpuMem[a++] = static_cast<Cell>(rng.Below(3) == 0 ? rng.Pick(kOffsets) : rng.Below(256));
            m.CpuMem[a++] = static_cast<Cell>(rng.Pick(kPages));
        } else if (oneByte) {
            // Branches mostly short and forward, so that a run lasts a while.
            m.CpuMem[a++] = static_cast<Cell>(mode == Relative ? rng.Below(24) : rng.Below(256));
        }
    }
}

TEST(CpuAgreementTest, ThePlainInterpreterLeavesWhatTheHookedOneLeaves) {
    Rng rng{0xD1B54A32D192ED03ULL};
    AllowAll allow;
    uint64_t instructions = 0;

    for (int image = 0; image < 400; ++image) {
        auto plainOwner = test::MakeMachine();
        auto hookedOwner = test::MakeMachine();
        Machine& plain = *plainOwner;
        Machine& hooked = *hookedOwner;
        Machine& m = plain;
        // Code everywhere (it is the data too, so jumps, returns and vectors land in code), and zero-page
        // pointers spread over the address space.
        LayCode(m, rng, 0x0000, 0x10000);
        for (int a = 0; a < 0x100; ++a) m.CpuMem[a] = static_cast<Cell>(a % 2 ? rng.Pick(kPages) : rng.Below(256));
        // One image in four holds cells that are more than a byte here and there, in RAM and in the
        // cartridge (operands, pointers, values).
        if (image % 4 == 3) {
            for (int k = 0; k < 64; ++k) {
                const int a = rng.Below(2) ? rng.Below(0x800) : 0x8000 + rng.Below(0x8000);
                m.CpuMem[a] = static_cast<Cell>(static_cast<int16_t>(rng.Next()));
            }
        }
        for (int v : {0xFFFA, 0xFFFC, 0xFFFE}) m.CpuMem[v + 1] = static_cast<Cell>(rng.Pick(kPages) | 0x80);
        m.RegPC = rng.Below(2) ? 0x0200 + rng.Below(0x600) : 0x8000 + rng.Below(0x8000);
        m.RegSP = static_cast<int16_t>(rng.Below(256));
        m.PrgRam = image % 2 == 1;
        m.PadState = static_cast<uint8_t>(rng.Below(256));
        SetStatusByte(m, rng.Below(256) & ~0x08);
        hooked = plain;

        for (int call = 0; call < 24; ++call) {
            const auto budget = static_cast<int16_t>(rng.Below(1100) - 8);
            const CpuRun a = ExecuteCpu(plain, budget);
            const CpuRun b = ExecuteCpuTraced(hooked, budget, allow);
            ASSERT_EQ(std::tie(a.left, a.stop), std::tie(b.left, b.stop)) << "image " << image << " call " << call;
            ASSERT_EQ(Registers(plain), Registers(hooked)) << "image " << image << " call " << call;
            ASSERT_EQ(Hardware(plain), Hardware(hooked)) << "image " << image << " call " << call;
            ASSERT_TRUE(plain.CpuMem == hooked.CpuMem) << "image " << image << " call " << call;
            ASSERT_TRUE(plain.PpuMem == hooked.PpuMem) << "image " << image << " call " << call;
            ASSERT_TRUE(plain.SpriteMem == hooked.SpriteMem) << "image " << image << " call " << call;
            if (IsFault(a.stop)) {
                const int32_t pc = 0x0200 + rng.Below(0x600);
                plain.RegPC = hooked.RegPC = pc;
                plain.FlagD = hooked.FlagD = false;
            }
            // Between blocks, as the run loop does: the status bits, sometimes an NMI.
            for (Machine* x : {&plain, &hooked}) x->PpuStatus = static_cast<uint8_t>(call % 3 == 0 ? 0x80 : 0);
            if (call % 5 == 4) {
                EnterNmi(plain);
                EnterNmi(hooked);
            }
        }
        instructions += plain.TotalInstructions;
    }
    // The images ran long enough to mean something.
    EXPECT_GT(instructions, 100'000u) << instructions;
}

}  // namespace
}  // namespace lumbra
