// The 6502 interpreter. One switch over the 256 opcodes; each case is generated from the opcode grid at
// compile time (addressing mode and instruction are constants there), so an instruction costs one table
// look-up for its cycles and mode, one dispatch, and straight-line code. Registers and flags live in locals
// for the duration of a call and are written back when it returns or before anything outside looks at them.
#include "core/cpu6502.h"

#include <string>

#include "core/nes_hardware.h"
#include "core/opcode_grid.h"
#include "core/toolkit.h"

namespace lumbra {

namespace {

// Where the "unrecognised opcode" message asks users to write.
constexpr const char* kReportAddress = "bugs@lumbra32.example";

// Data access policies: the console's bus, or a flat 64 KiB memory for published test vectors.
struct RealBus {
    static Cell Read(Machine& m, int32_t a) { return BusRead(m, a); }
    static void Write(Machine& m, int32_t a, Cell v, int& cycles) { BusWrite(m, a, v, cycles); }
};
struct FlatBus {
    static Cell Read(Machine& m, int32_t a) { return m.CpuMem[a & 0xFFFF]; }
    static void Write(Machine& m, int32_t a, Cell v, int&) { m.CpuMem[a & 0xFFFF] = v; }
};

struct NoTrace {};

// The registers of one call, kept in locals so that the compiler can hold them in machine registers.
struct Regs {
    int a, x, y, sp;
    // RegPC is never cut to 16 bits; held unsigned here so that stepping past either end of the 32-bit range
    // wraps (as all arithmetic on the machine's state does) instead of overflowing. Its int32_t view is
    // the same two's-complement value.
    uint32_t pc;
    bool n, v, b, d, i, z, c;
    int32_t ea;
    int opValue;
    int cur;
};

Regs Load(const Machine& m) {
    return Regs{m.RegA,  m.RegX,  m.RegY,  m.RegSP, static_cast<uint32_t>(m.RegPC),
                m.FlagN, m.FlagV, m.FlagB, m.FlagD, m.FlagI, m.FlagZ, m.FlagC,
                m.EffAddr, m.OpValue, m.CurOpcode};
}

void Store(Machine& m, const Regs& r) {
    m.RegA = static_cast<int16_t>(r.a);
    m.RegX = static_cast<int16_t>(r.x);
    m.RegY = static_cast<int16_t>(r.y);
    m.RegSP = static_cast<int16_t>(r.sp);
    m.RegPC = static_cast<int32_t>(r.pc);
    m.FlagN = r.n; m.FlagV = r.v; m.FlagB = r.b; m.FlagD = r.d; m.FlagI = r.i; m.FlagZ = r.z; m.FlagC = r.c;
    m.EffAddr = r.ea;
    m.OpValue = static_cast<int16_t>(r.opValue);
    m.CurOpcode = static_cast<int16_t>(r.cur);
}

int PackStatus(const Regs& r) {
    return (r.n ? 0x80 : 0) | (r.v ? 0x40 : 0) | (r.b ? 0x10 : 0) | (r.d ? 0x08 : 0) | (r.i ? 0x04 : 0) |
           (r.z ? 0x02 : 0) | (r.c ? 0x01 : 0);
}

void UnpackStatus(Regs& r, int s) {
    r.n = s & 0x80; r.v = s & 0x40; r.b = s & 0x10; r.d = s & 0x08; r.i = s & 0x04; r.z = s & 0x02; r.c = s & 0x01;
}

// Direct reads of CpuMem (fetches, operand bytes, pointers): masked so that any address stays inside.
// (A negative address converts to its two's-complement pattern, so it is masked the same way.)
inline int Direct(const Machine& m, uint32_t a) { return m.CpuMem[a & kDirectMask]; }

// The two bytes of a pushed return address (JSR, BRK, NMI). For RegPC in $0000-$FFFF these are RegPC div 256
// and RegPC AND $FF. A RegPC that has left the address space pushes its low 16 bits, so that every stack cell
// still holds a byte (a later PLA or RTS sees 0..255) and a return lands back inside $0000-$FFFF.
inline int PcHigh(const Regs& r) { return static_cast<int>((r.pc >> 8) & 0xFF); }
inline int PcLow(const Regs& r) { return static_cast<int>(r.pc & 0xFF); }

// The stack page is read and written directly; SP is masked as an index so that a TXS of an odd value
// (X loaded from a cell above 255) still lands on page 1.
inline void Push(Machine& m, Regs& r, int v) {
    m.CpuMem[0x100 | (r.sp & 0xFF)] = static_cast<Cell>(v);
    r.sp = (r.sp - 1) & 0xFF;
}
inline int Pull(Machine& m, Regs& r) {
    r.sp = (r.sp + 1) & 0xFF;
    return m.CpuMem[0x100 | r.sp];
}

inline void SetNZ(Regs& r, int v) {
    r.n = v & 0x80;
    r.z = v == 0;
}

enum class Stop { No, Fatal };

// The fatal paths take the registers by value: were their address to escape into these out-of-line calls,
// the compiler would have to keep them in memory throughout the interpreter loop.
[[gnu::cold]] [[gnu::noinline]] void Fatal(Machine& m, Regs r, const std::string& text,
                                           const std::string& title) {
    Store(m, r);
    m.tk->MessageBox(text, title, Icon::None);
    m.tk->EndProgram();
}

[[gnu::cold]] [[gnu::noinline]] void NotEmulatedOpcode(Machine& m, Regs r) {
    Fatal(m, r,
          "Oh my god ! O opcode: " + Hex(r.cur & 0xFFFF) +
              " was not yet emulated and doen't work with this version of Lumbra 32 ...",
          kAppTitle);
}

[[gnu::cold]] [[gnu::noinline]] void UnknownOpcode(Machine& m, Regs r) {
    Fatal(m, r,
          "Oh oh ! The Opcode : " + Hex(r.cur & 0xFFFF) +
              " não foi reconhecido, Pelo amor de Deus nos comunique em : " + kReportAddress +
              ", dizendo qual era o ROM, qual o Mapper e o que você fez para provocar esse erro... Valeu "
              "VizEZUvare....",
          kAppTitle);
}

// Addressing step: EffAddr (or OpValue for branches) and the advance of PC, by mode.
template <int MODE>
[[gnu::always_inline]] inline void Address(Machine& m, Regs& r) {
    const uint32_t pc = r.pc;
    if constexpr (MODE == AbsoluteX) {
        r.ea = (Direct(m, pc) + 256 * Direct(m, pc + 1u) + r.x) & 0xFFFF;
        r.pc += 2;
    } else if constexpr (MODE == Immediate) {
        r.ea = static_cast<int32_t>(pc);
        r.pc += 1;
    } else if constexpr (MODE == Relative) {
        const int b0 = Direct(m, pc);
        r.opValue = b0 >= 128 ? b0 - 256 : b0;
        r.pc += 1;
    } else if constexpr (MODE == AbsoluteY) {
        r.ea = (Direct(m, pc) + 256 * Direct(m, pc + 1u) + r.y) & 0xFFFF;
        r.pc += 2;
    } else if constexpr (MODE == Absolute) {
        r.ea = Direct(m, pc) + 256 * Direct(m, pc + 1u);
        r.pc += 2;
    } else if constexpr (MODE == ZeroPage) {
        r.ea = Direct(m, pc);
        r.pc += 1;
    } else if constexpr (MODE == ZeroPageX) {
        r.ea = (Direct(m, pc) + r.x) & 0xFF;
        r.pc += 1;
    } else if constexpr (MODE == ZeroPageY) {
        r.ea = (Direct(m, pc) + r.y) & 0xFF;
        r.pc += 1;
    } else if constexpr (MODE == IndexedIndirect) {
        // The pointer's high byte comes from p + 1 with no wrap inside page 0 (p = $FF reads $0100).
        const int32_t p = (Direct(m, pc) + r.x) & 0xFF;
        r.ea = Direct(m, p) + 256 * Direct(m, p + 1);
        r.pc += 1;
    } else if constexpr (MODE == IndirectIndexed) {
        const int32_t p = Direct(m, pc);
        r.ea = (Direct(m, p) + 256 * Direct(m, p + 1) + r.y) & 0xFFFF;
        r.pc += 1;
    } else if constexpr (MODE == Indirect) {
        // JMP ($10FF) takes its high byte from $1100; JMP ($FFFF) from the extra, always-zero cell $10000.
        const int32_t q = Direct(m, pc) + 256 * Direct(m, pc + 1u);
        r.ea = (Direct(m, q) + 256 * Direct(m, q + 1)) & 0xFFFF;
        r.pc += 2;
    }
    // Implied (and every other code) leaves EffAddr and PC alone.
}

// Always inlined into the one switch, so that the registers stay in machine registers across it.
template <class Bus, int OP>
[[gnu::always_inline]] inline Stop Step(Machine& m, Regs& r, int& cyc) {
    constexpr GridEntry e = kGrid[OP];
    constexpr Ins I = e.ins;
    if constexpr (I == Ins::None) {
        UnknownOpcode(m, r);
        return Stop::Fatal;
    } else {
        Address<e.mode>(m, r);
        auto M = [&]() -> int { return Bus::Read(m, r.ea); };
        auto W = [&](int v) { Bus::Write(m, r.ea, static_cast<Cell>(v), cyc); };
        // Read-modify-write: one read, one write, on the accumulator for the Implied forms.
        auto Modify = [&](auto f) {
            if constexpr (e.mode == Implied) {
                r.a = f(r.a);
            } else {
                W(f(M()));
            }
        };
        auto Branch = [&](bool taken) {
            if (taken) {
                r.pc += static_cast<uint32_t>(r.opValue);
                cyc += 1;
            }
        };
        if constexpr (I == Ins::LDA) { r.a = M(); SetNZ(r, r.a); }
        else if constexpr (I == Ins::LDX) { r.x = M(); SetNZ(r, r.x); }
        else if constexpr (I == Ins::LDY) { r.y = M(); SetNZ(r, r.y); }
        else if constexpr (I == Ins::STA) { W(r.a); }
        else if constexpr (I == Ins::STX) { W(r.x); }
        else if constexpr (I == Ins::STY) { W(r.y); }
        else if constexpr (I == Ins::AND) { r.a &= M(); SetNZ(r, r.a); }
        else if constexpr (I == Ins::ORA) { r.a |= M(); SetNZ(r, r.a); }
        else if constexpr (I == Ins::EOR) { r.a ^= M(); SetNZ(r, r.a); }
        else if constexpr (I == Ins::ADC) {
            if (r.d) {
                Fatal(m, r, "ADC in decimal mode not implemented yet", kAppTitle);
                return Stop::Fatal;
            }
            const int v = M();
            const int s = r.a + v + (r.c ? 1 : 0);
            const int t = s - (r.a >= 128 ? 256 : 0) - (v >= 128 ? 256 : 0);
            r.v = t > 127 || t < -128;
            r.c = s & 0x100;
            r.a = s & 0xFF;
            SetNZ(r, r.a);
        } else if constexpr (I == Ins::SBC) {
            if (r.d) {
                Fatal(m, r, "SBC em modo decimal não implementado (ainda)", kAppTitle);
                return Stop::Fatal;
            }
            const int v = M();
            const int borrow = r.c ? 0 : 1;
            const int d = r.a - v - borrow;
            r.c = d >= 0;
            const int sd = (r.a >= 128 ? r.a - 256 : r.a) - (v >= 128 ? v - 256 : v) - borrow;
            r.v = sd < -128 || sd > 127;
            r.a = d & 0xFF;
            SetNZ(r, r.a);
        } else if constexpr (I == Ins::CMP || I == Ins::CPX || I == Ins::CPY) {
            const int reg = I == Ins::CMP ? r.a : I == Ins::CPX ? r.x : r.y;
            const int d = reg - M();
            r.c = d >= 0;
            r.z = d == 0;
            r.n = d & 0x80;
        } else if constexpr (I == Ins::BIT) {
            const int v = M();
            r.z = (r.a & v) == 0;
            r.n = v & 0x80;
            r.v = v & 0x40;
        } else if constexpr (I == Ins::INC || I == Ins::DEC) {
            const int v = (M() + (I == Ins::INC ? 1 : -1)) & 0xFF;
            W(v);
            SetNZ(r, v);
        } else if constexpr (I == Ins::INX) { r.x = (r.x + 1) & 0xFF; SetNZ(r, r.x); }
        else if constexpr (I == Ins::INY) { r.y = (r.y + 1) & 0xFF; SetNZ(r, r.y); }
        else if constexpr (I == Ins::DEX) { r.x = (r.x - 1) & 0xFF; SetNZ(r, r.x); }
        else if constexpr (I == Ins::DEY) { r.y = (r.y - 1) & 0xFF; SetNZ(r, r.y); }
        else if constexpr (I == Ins::ASL) {
            Modify([&](int v) { r.c = v & 0x80; v = (v * 2) & 0xFF; SetNZ(r, v); return v; });
        } else if constexpr (I == Ins::LSR) {
            Modify([&](int v) { r.c = v & 1; v = v / 2; r.z = v == 0; r.n = false; return v; });
        } else if constexpr (I == Ins::ROL) {
            Modify([&](int v) { const int t = v * 2 + (r.c ? 1 : 0); r.c = t & 0x100; v = t & 0xFF; SetNZ(r, v); return v; });
        } else if constexpr (I == Ins::ROR) {
            Modify([&](int v) { const int t = v + (r.c ? 256 : 0); r.c = t & 1; v = t / 2; SetNZ(r, v); return v; });
        }
        else if constexpr (I == Ins::TAX) { r.x = r.a; SetNZ(r, r.x); }
        else if constexpr (I == Ins::TAY) { r.y = r.a; SetNZ(r, r.y); }
        else if constexpr (I == Ins::TXA) { r.a = r.x; SetNZ(r, r.a); }
        else if constexpr (I == Ins::TYA) { r.a = r.y; SetNZ(r, r.a); }
        else if constexpr (I == Ins::TSX) { r.x = r.sp; SetNZ(r, r.x); }
        else if constexpr (I == Ins::TXS) { r.sp = r.x; }
        else if constexpr (I == Ins::PHA) { Push(m, r, r.a); }
        else if constexpr (I == Ins::PLA) { r.a = Pull(m, r); SetNZ(r, r.a); }
        // The pushed status byte always has bit 2 set (4 is ORed in) and never bit 5.
        else if constexpr (I == Ins::PHP) { Push(m, r, PackStatus(r) | 4); }
        else if constexpr (I == Ins::PLP) { UnpackStatus(r, Pull(m, r)); }
        else if constexpr (I == Ins::JMP) { r.pc = static_cast<uint32_t>(r.ea); }
        else if constexpr (I == Ins::JSR) {
            r.pc -= 1;
            Push(m, r, PcHigh(r));
            Push(m, r, PcLow(r));
            r.pc = static_cast<uint32_t>(r.ea);
        } else if constexpr (I == Ins::RTS) {
            const int lo = Pull(m, r);
            const int hi = Pull(m, r);
            r.pc = static_cast<uint32_t>(lo + 256 * hi + 1);
        } else if constexpr (I == Ins::RTI) {
            UnpackStatus(r, Pull(m, r));
            const int lo = Pull(m, r);
            const int hi = Pull(m, r);
            r.pc = static_cast<uint32_t>(lo + 256 * hi);
        } else if constexpr (I == Ins::BRK) {
            // PC already points one past the BRK opcode. The pushed status has bit 4 set and the I bit as
            // it was before the BRK.
            r.b = true;
            Push(m, r, PcHigh(r));
            Push(m, r, PcLow(r));
            Push(m, r, PackStatus(r) | 0x10);
            r.i = true;
            r.pc = static_cast<uint32_t>(m.CpuMem[0xFFFE] + 256 * m.CpuMem[0xFFFF]);
        }
        else if constexpr (I == Ins::BPL) { Branch(!r.n); }
        else if constexpr (I == Ins::BMI) { Branch(r.n); }
        else if constexpr (I == Ins::BVC) { Branch(!r.v); }
        else if constexpr (I == Ins::BVS) { Branch(r.v); }
        else if constexpr (I == Ins::BCC) { Branch(!r.c); }
        else if constexpr (I == Ins::BCS) { Branch(r.c); }
        else if constexpr (I == Ins::BNE) { Branch(!r.z); }
        else if constexpr (I == Ins::BEQ) { Branch(r.z); }
        else if constexpr (I == Ins::CLC) { r.c = false; }
        else if constexpr (I == Ins::CLI) { r.i = false; }
        else if constexpr (I == Ins::CLV) { r.v = false; }
        else if constexpr (I == Ins::CLD) { r.d = false; }
        else if constexpr (I == Ins::SEC) { r.c = true; }
        else if constexpr (I == Ins::SEI) { r.i = true; }
        else if constexpr (I == Ins::SED) { r.d = true; }
        else if constexpr (I == Ins::NOP) {}
        else if constexpr (I == Ins::TSB) {
            // Only the binary form: the operand is read and written back unchanged.
            if (r.d) {
                Fatal(m, r, "TSB Opcode, not fully implemented", "Sorry !");
                return Stop::Fatal;
            }
            W(M());
        }
        return Stop::No;
    }
}

template <class Bus, class Hook>
int16_t Run(Machine& m, int16_t budget, Hook* hook) {
    Regs r = Load(m);
    // Kept in an int inside a call: with a 16-bit counter a budget near 32767 could never be exceeded and
    // the call would not return.
    int cyc = 0;
    uint64_t count = 0;
    const auto& table = m.OpcodeTable;
    while (cyc <= budget) {
        if constexpr (!std::is_same_v<Hook, NoTrace>) {
            Store(m, r);
            if (!hook->BeforeInstruction(m, cyc)) break;
        }
        // A cell may hold any 16-bit value; one outside 0..255 has no table entry (no cycles, no mode) and
        // no execution case.
        r.cur = static_cast<uint16_t>(Direct(m, r.pc));
        r.pc += 1;
        ++count;
        if (r.cur > 255) {
            UnknownOpcode(m, r);
            break;
        }
        const OpcodeEntry& e = table[r.cur];
        cyc += e.Cycles;
        if (e.Mode == NotEmulated) {
            NotEmulatedOpcode(m, r);
            break;
        }
        Stop stop = Stop::No;
        switch (r.cur) {
#define L32_CASE(n) case n: stop = Step<Bus, n>(m, r, cyc); break;
#define L32_ROW(h) L32_CASE(h + 0) L32_CASE(h + 1) L32_CASE(h + 2) L32_CASE(h + 3) L32_CASE(h + 4) \
    L32_CASE(h + 5) L32_CASE(h + 6) L32_CASE(h + 7) L32_CASE(h + 8) L32_CASE(h + 9) L32_CASE(h + 10) \
    L32_CASE(h + 11) L32_CASE(h + 12) L32_CASE(h + 13) L32_CASE(h + 14) L32_CASE(h + 15)
            L32_ROW(0x00) L32_ROW(0x10) L32_ROW(0x20) L32_ROW(0x30) L32_ROW(0x40) L32_ROW(0x50) L32_ROW(0x60)
            L32_ROW(0x70) L32_ROW(0x80) L32_ROW(0x90) L32_ROW(0xA0) L32_ROW(0xB0) L32_ROW(0xC0) L32_ROW(0xD0)
            L32_ROW(0xE0) L32_ROW(0xF0)
#undef L32_ROW
#undef L32_CASE
            default: break;
        }
        if (stop == Stop::Fatal) break;
    }
    Store(m, r);
    m.CycleCount = static_cast<int16_t>(cyc);
    m.TotalCycles += static_cast<uint64_t>(cyc);
    m.TotalInstructions += count;
    return static_cast<int16_t>(budget - cyc);
}

}  // namespace

void BuildOpcodeTable(Machine& m) {
    for (auto& e : m.OpcodeTable) e = OpcodeEntry{};
    for (int op = 0; op < 256; ++op) {
        const GridEntry& g = kGrid[op];
        if (g.ins == Ins::None) continue;
        OpcodeEntry& e = m.OpcodeTable[op];
        for (int k = 0; k < 4; ++k) e.Mnemonic[k] = g.name[k];
        e.Mode = g.mode;
        e.Cycles = g.cycles;
    }
}

int16_t ExecuteCpu(Machine& m, int16_t budget) { return Run<RealBus, NoTrace>(m, budget, nullptr); }
int16_t ExecuteCpuTraced(Machine& m, int16_t budget, TraceHook& hook) {
    return Run<RealBus, TraceHook>(m, budget, &hook);
}
int16_t ExecuteCpuFlat(Machine& m, int16_t budget) { return Run<FlatBus, NoTrace>(m, budget, nullptr); }

uint8_t StatusByte(const Machine& m) { return static_cast<uint8_t>(PackStatus(Load(m))); }

void SetStatusByte(Machine& m, int value) {
    Regs r = Load(m);
    UnpackStatus(r, value);
    Store(m, r);
}

void EnterNmi(Machine& m) {
    Regs r = Load(m);
    Push(m, r, PcHigh(r));
    Push(m, r, PcLow(r));
    r.b = false;
    Push(m, r, PackStatus(r));  // nothing ORed in, unlike PHP
    r.i = true;
    r.pc = static_cast<uint32_t>(m.CpuMem[0xFFFA] + 256 * m.CpuMem[0xFFFB]);
    Store(m, r);
}

int32_t GetPC(const Machine& m) { return m.RegPC; }
void SetPC(Machine& m, int32_t value) { m.RegPC = value; }

void ResetCpu(Machine& m) {
    // As the original system, the CPU is never reset: the first run starts with a BRK at $0000. The
    // "Reset Vector" option turns this into the chip's reset, so cartridges start at their reset vector.
    if (!m.ResetUsesVector) return;
    m.RegSP = static_cast<int16_t>((m.RegSP - 3) & 0xFF);
    m.FlagI = true;
    m.RegPC = m.CpuMem[0xFFFC] + 256 * m.CpuMem[0xFFFD];
}

std::string Hex(int32_t value) {
    static const char* const kDigits = "0123456789ABCDEF";
    uint32_t u = static_cast<uint32_t>(value);
    char buf[9];
    int n = 0;
    do {
        buf[n++] = kDigits[u & 15];
        u >>= 4;
    } while (u != 0);
    std::string s;
    while (n > 0) s += buf[--n];
    return s;
}

}  // namespace lumbra
