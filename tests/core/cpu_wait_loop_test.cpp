// Wait loops advanced in one step must leave the machine exactly as running them one instruction at a time.
// Random programs full of polling loops (loads, compares and BITs of RAM cells, their mirrors, the status
// port and its mirrors, and of addresses that must not be skipped: other ports, the pad, cartridge space)
// run on two machines, one with IdleSkip off, in blocks as the run loop calls the interpreter. Between
// blocks the machines get what the run loop gives them: vertical blank, the sprite-0 bit, the NMI (whose
// handler changes a polled cell), a new pad state. After every block the two must agree.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using test::Rng;

constexpr int kCode = 0xC000, kNmi = 0xD000;

// The polling instructions (zero-page and absolute forms) and the cells they poll.
constexpr int kPollZp[] = {0xA5, 0xA6, 0xA4, 0xC5, 0xE4, 0xC4, 0x24};
constexpr int kPollAbs[] = {0xAD, 0xAE, 0xAC, 0xCD, 0xEC, 0xCC, 0x2C};
constexpr int kZpCells[] = {0x10, 0x11, 0x12, 0x13};
constexpr int kAbsCells[] = {0x0010, 0x0811, 0x1012, 0x1FFF, 0x2002, 0x200A, 0x3FFA,  // RAM, status port
                             0x2007, 0x2004, 0x4016, 0x8000, 0xC000, 0x6000};          // never skipped
constexpr int kBranches[] = {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0};

// A program at $C000: polling loops between ordinary instructions that change the polled cells, the
// registers and the flags, ending in JMP $C000.
std::vector<int> MakeProgram(Rng& rng) {
    std::vector<int> p;
    while (p.size() < 160) {
        if (rng.Below(5) < 2) {
            const bool zp = rng.Below(2) == 0;
            if (zp) {
                p.insert(p.end(), {rng.Pick(kPollZp), rng.Pick(kZpCells)});
            } else {
                const int a = rng.Pick(kAbsCells);
                p.insert(p.end(), {rng.Pick(kPollAbs), a & 0xFF, a >> 8});
            }
            const int length = zp ? 2 : 3;
            // Mostly the branch back to the polling instruction; sometimes one byte off, which is no wait loop.
            const int back = rng.Below(8) == 0 ? -(length + 1) : -(length + 2);
            p.insert(p.end(), {rng.Pick(kBranches), back & 0xFF});
            continue;
        }
        const int zp = rng.Pick(kZpCells);
        switch (rng.Below(18)) {
            case 0: p.insert(p.end(), {0xA9, rng.Below(256)}); break;  // LDA #
            case 1: p.insert(p.end(), {0xA2, rng.Below(256)}); break;  // LDX #
            case 2: p.insert(p.end(), {0xA0, rng.Below(256)}); break;  // LDY #
            case 3: p.insert(p.end(), {0x85, zp}); break;              // STA zp
            case 4: p.insert(p.end(), {0xE6, zp}); break;              // INC zp
            case 5: p.insert(p.end(), {0xC6, zp}); break;              // DEC zp
            case 6: p.insert(p.end(), {0x69, rng.Below(256)}); break;  // ADC #
            case 7: p.insert(p.end(), {0xC9, rng.Below(256)}); break;  // CMP #
            case 8: p.push_back(rng.Pick({0xE8, 0xCA, 0xC8, 0x88})); break;          // INX DEX INY DEY
            case 9: p.push_back(rng.Pick({0xAA, 0x8A, 0xA8, 0x98})); break;          // TAX TXA TAY TYA
            case 10: p.push_back(rng.Pick({0x18, 0x38, 0xB8, 0xEA})); break;         // CLC SEC CLV NOP
            case 11: p.insert(p.end(), {0x66, zp}); break;             // ROR zp
            case 12: p.insert(p.end(), {0x8D, 0x00, 0x20}); break;     // STA $2000 (NMI on or off)
            case 13: p.insert(p.end(), {0x8D, 0x16, 0x40}); break;     // STA $4016 (pad strobe)
            case 14: p.insert(p.end(), {0xAD, 0x02, 0x20}); break;     // LDA $2002
            case 15: p.insert(p.end(), {0x8D, 0x06, 0x20}); break;     // STA $2006
            case 16: p.insert(p.end(), {0x86, zp}); break;             // STX zp
            default: p.insert(p.end(), {0x24, zp}); break;             // BIT zp
        }
    }
    p.insert(p.end(), {0x4C, kCode & 0xFF, kCode >> 8});
    return p;
}

void Lay(Machine& m, const std::vector<int>& program, Rng& rng, bool wideCells) {
    for (size_t i = 0; i < program.size(); ++i) m.CpuMem[kCode + i] = static_cast<Cell>(program[i]);
    // NMI handler: INC $10, RTI. BRK vector at the program.
    m.CpuMem[kNmi] = 0xE6;
    m.CpuMem[kNmi + 1] = 0x10;
    m.CpuMem[kNmi + 2] = 0x40;
    m.CpuMem[0xFFFA] = kNmi & 0xFF;
    m.CpuMem[0xFFFB] = kNmi >> 8;
    m.CpuMem[0xFFFE] = kCode & 0xFF;
    m.CpuMem[0xFFFF] = kCode >> 8;
    for (int c : kZpCells) m.CpuMem[c] = static_cast<Cell>(rng.Below(4));
    if (wideCells) m.CpuMem[rng.Pick(kZpCells)] = static_cast<Cell>(rng.Pick({0x180, -2, 0x7FFF, 0x100}));
    m.CpuMem[0x07FF] = static_cast<Cell>(rng.Below(256));
    m.CpuMem[0x8000] = static_cast<Cell>(rng.Below(256));
    m.RegA = static_cast<int16_t>(rng.Below(256));
    m.RegX = static_cast<int16_t>(rng.Below(256));
    m.RegY = static_cast<int16_t>(rng.Below(256));
    m.RegSP = 0xFF;
    m.RegPC = kCode;
    m.EffAddr = rng.Below(0x10000);
    SetStatusByte(m, rng.Below(256) & ~0x08);
    m.PpuStatus = static_cast<uint8_t>(rng.Below(256));
    m.PpuCtrl = static_cast<uint8_t>(rng.Below(2) ? 0x80 : 0);
}

// The first difference between the two machines, or "" when there is none.
std::string Difference(const Machine& a, const Machine& b, bool wholeMemory) {
#define L32_SAME(field) \
    if (a.field != b.field) return #field;
    L32_SAME(RegA) L32_SAME(RegX) L32_SAME(RegY) L32_SAME(RegSP) L32_SAME(RegPC)
    L32_SAME(FlagN) L32_SAME(FlagV) L32_SAME(FlagB) L32_SAME(FlagD) L32_SAME(FlagI) L32_SAME(FlagZ)
    L32_SAME(FlagC) L32_SAME(CurOpcode) L32_SAME(EffAddr) L32_SAME(OpValue) L32_SAME(CycleCount)
    L32_SAME(TotalCycles) L32_SAME(TotalInstructions) L32_SAME(PpuCtrl) L32_SAME(PpuMask) L32_SAME(PpuStatus)
    L32_SAME(SpriteAddr) L32_SAME(VramAddr) L32_SAME(VramReadSkip) L32_SAME(PadState) L32_SAME(PadShift)
    L32_SAME(SpriteMem)
#undef L32_SAME
    const int cells = wholeMemory ? kCpuMemStorage : 0x800;
    for (int i = 0; i < cells; ++i)
        if (a.CpuMem[i] != b.CpuMem[i]) return "CpuMem[" + std::to_string(i) + "]";
    if (wholeMemory && a.PpuMem != b.PpuMem) return "PpuMem";
    return "";
}

TEST(CpuWaitLoopTest, RandomProgramsRunTheSameWithAndWithoutSkipping) {
    Rng rng{0xC0FFEE1234567ULL};
    uint64_t instructions = 0, fatal = 0;
    for (int program = 0; program < 3000; ++program) {
        auto skip = test::MakeMachine();
        auto each = test::MakeMachine();
        skip->IdleSkip = true;
        each->IdleSkip = false;
        const std::vector<int> code = MakeProgram(rng);
        const uint64_t seed = rng.Next();
        const bool wide = program % 8 == 7;
        for (Machine* m : {skip.get(), each.get()}) {
            Rng same{seed};
            Lay(*m, code, same, wide);
        }
        const int cyclesPerLine = 80 + rng.Below(36);
        int16_t carrySkip = 0, carryEach = 0;
        int scanLine = 0;
        for (int block = 0; block < 48; ++block) {
            // The budget of a normal block, or now and then a single step as the debugger runs one.
            const bool step = rng.Below(16) == 0;
            const CpuRun runSkip =
                ExecuteCpu(*skip, step ? int16_t{1} : static_cast<int16_t>(carrySkip + 8 * cyclesPerLine));
            const CpuRun runEach =
                ExecuteCpu(*each, step ? int16_t{1} : static_cast<int16_t>(carryEach + 8 * cyclesPerLine));
            carrySkip = runSkip.left;
            carryEach = runEach.left;
            ASSERT_EQ(runSkip.stop, runEach.stop) << "program " << program << " block " << block;
            ASSERT_EQ(carrySkip, carryEach) << "program " << program << " block " << block;
            ASSERT_EQ(Difference(*skip, *each, false), "") << "program " << program << " block " << block;
            if (IsFault(runSkip.stop)) {
                ++fatal;
                break;
            }
            // Between blocks, as the run loop: vertical blank and the NMI, the sprite-0 bit, the pad.
            scanLine = (scanLine + 8) % 256;
            const int pad = rng.Below(4) == 0 ? rng.Below(256) : -1;
            for (Machine* m : {skip.get(), each.get()}) {
                if (scanLine == 232) {
                    m->PpuStatus = static_cast<uint8_t>((m->PpuStatus & 0xC0) | 0x80);
                    if (m->PpuCtrl & 0x80) EnterNmi(*m);
                }
                if (scanLine == 8) m->PpuStatus &= 0x7F;
                if (scanLine == 248) m->PpuStatus |= 0x40;
                if (pad >= 0) m->PadState = static_cast<uint8_t>(pad);
            }
        }
        ASSERT_EQ(Difference(*skip, *each, true), "") << "program " << program;
        instructions += each->TotalInstructions;
    }
    EXPECT_LT(fatal, 300u) << "most programs run to their end";
    RecordProperty("instructions", std::to_string(instructions));
}

// The loops the games use, each entered mid-block: the skipped run ends on the same instruction, with the same
// overshoot, registers and counts as the one run instruction by instruction, for every budget up to a few
// turns (so that the block ends after the polling instruction as well as after the branch).
TEST(CpuWaitLoopTest, EveryBudgetEndsOnTheSameInstruction) {
    struct Loop {
        const char* name;
        std::vector<int> code;  // at $0300
        int a;
        uint8_t status;
    };
    const Loop loops[] = {
        {"CMP zp / BEQ", {0xC5, 0x10, 0xF0, 0xFC}, 0x00, 0x00},
        {"LDA zp / BEQ", {0xA5, 0x10, 0xF0, 0xFC}, 0x55, 0x00},
        {"LDA abs mirror / BPL", {0xAD, 0x10, 0x08, 0x10, 0xFB}, 0x00, 0x00},
        {"BIT $2002 / BPL", {0x2C, 0x02, 0x20, 0x10, 0xFB}, 0x00, 0x05},
        {"BIT $2002 / BPL, bit 6 set", {0x2C, 0x02, 0x20, 0x10, 0xFB}, 0x00, 0x45},
        {"LDA $2002 / BPL", {0xAD, 0x02, 0x20, 0x10, 0xFB}, 0x00, 0x3F},
        {"LDA $4016 / BEQ (the pad shifts)", {0xAD, 0x16, 0x40, 0xF0, 0xFB}, 0x00, 0x00},
    };
    for (const Loop& loop : loops) {
        for (int budget = 0; budget < 60; ++budget) {
            auto skip = test::MakeMachine();
            auto each = test::MakeMachine();
            each->IdleSkip = false;
            for (Machine* m : {skip.get(), each.get()}) {
                for (size_t i = 0; i < loop.code.size(); ++i) m->CpuMem[0x0300 + i] = static_cast<Cell>(loop.code[i]);
                m->CpuMem[0x10] = 0;
                m->RegA = static_cast<int16_t>(loop.a);
                m->RegPC = 0x0300;
                m->PpuStatus = loop.status;
                m->PadShift = 1;
                ExecuteCpu(*m, 5);  // into the loop
            }
            EXPECT_EQ(ExecuteCpu(*skip, static_cast<int16_t>(budget)).left, ExecuteCpu(*each, static_cast<int16_t>(budget)).left)
                << loop.name << ", budget " << budget;
            EXPECT_EQ(Difference(*skip, *each, false), "") << loop.name << ", budget " << budget;
        }
    }
}

}  // namespace
}  // namespace lumbra
