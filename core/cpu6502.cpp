// The 6502 interpreter. One switch over the 256 opcodes; each case is generated from the opcode grid at
// compile time: its cycles are a constant, its addressing mode and its execution step (a shape such as
// read, write or read-modify-write, and an operation such as Adc or Rol) are chosen there, so an instruction
// costs one dispatch and straight-line code. Registers and flags live in locals for the duration of a call
// and are written back when it returns or before anything outside looks at them.
#include "core/cpu6502.h"

#include <array>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/nes_hardware.h"
#include "core/opcode_grid.h"

namespace lumbra {

namespace {

// Where the "unrecognised opcode" message asks users to write.
constexpr const char* kReportAddress = "bugs@lumbra32.example";

#define L32_INLINE [[gnu::always_inline]] inline

// Data access policies. Read gives the cell; Write gives the cycles the write costs on top of the
// instruction's (a sprite DMA's 513), or kGeneral: the policy does not take that write itself, and nothing
// of the instruction has been done yet (registers, flags, cells and cycles are as before it), so the
// instruction is run again by the general step (SlowStep below). TakesModify says whether a
// read-modify-write of an address is the policy's own.
constexpr int kGeneral = -1;
// The console's bus: RAM without its mirrors first, then everything else in the bus's own order (the same
// result).
struct RealBus {
    static constexpr bool kWaitLoops = true;
    L32_INLINE static Cell Read(Machine& m, int32_t a) {
        if (static_cast<uint32_t>(a) < 0x800) [[likely]] return m.CpuMem[static_cast<uint32_t>(a)];
        return BusRead(m, a);
    }
    L32_INLINE static int Write(Machine& m, int32_t a, int v) {
        if (static_cast<uint32_t>(a) < 0x800) [[likely]] {
            m.CpuMem[static_cast<uint32_t>(a)] = static_cast<Cell>(v);
            return 0;
        }
        int charged = 0;
        BusWrite(m, a, static_cast<Cell>(v), charged);
        return charged;
    }
    L32_INLINE static bool TakesModify(int32_t) { return true; }
};
// The plain interpreter's bus: the console's, every access inline (the ports and the pad are small enough)
// but a sprite DMA, a copy of 256 cells out of line, which goes to the general step: so the interpreter's
// loop makes no call, and the compiler has no reason to keep its registers in the stack frame across one.
struct InlineBus : RealBus {
    static constexpr int32_t kDmaPort = 0x4014;
    // RealBus::Write with the DMA test after the RAM test: handing over to RealBus::Write after the DMA
    // test would put that test in front of every RAM write.
    L32_INLINE static int Write(Machine& m, int32_t a, int v) {
        if (static_cast<uint32_t>(a) < 0x800) [[likely]] {
            m.CpuMem[static_cast<uint32_t>(a)] = static_cast<Cell>(v);
            return 0;
        }
        if (a == kDmaPort) return kGeneral;
        int charged = 0;
        BusWrite(m, a, static_cast<Cell>(v), charged);
        return charged;
    }
    L32_INLINE static bool TakesModify(int32_t a) { return a != kDmaPort; }
};
// The console's bus for the hooked interpreter: each data access is also told to Machine::DataHook, with
// the picture-memory cell of a data-port access taken before the access moves the port's address.
struct HookedBus {
    static constexpr bool kWaitLoops = true;
    static int32_t PpuCell(const Machine& m, int32_t a, bool read) {
        const auto u = static_cast<uint32_t>(a);
        if (u < 0x2000 || u >= 0x4000 || (u & 7) != 7 || (read && m.VramReadSkip)) return -1;
        return m.VramAddr & 0xFFFF;
    }
    static Cell Read(Machine& m, int32_t a) {
        if (!m.DataHook) return RealBus::Read(m, a);
        const int32_t ppu = PpuCell(m, a, true);
        const Cell v = RealBus::Read(m, a);
        m.DataHook->Read(m, a, v, ppu);
        return v;
    }
    static int Write(Machine& m, int32_t a, int v) {
        if (!m.DataHook) return RealBus::Write(m, a, v);
        const int32_t ppu = PpuCell(m, a, false);
        const int charged = RealBus::Write(m, a, v);
        m.DataHook->Write(m, a, static_cast<Cell>(v), ppu);
        return charged;
    }
    static bool TakesModify(int32_t) { return true; }
};
// A flat 64 KiB memory for the published test vectors: every address direct.
struct FlatBus {
    static constexpr bool kWaitLoops = false;
    L32_INLINE static Cell Read(Machine& m, int32_t a) { return m.CpuMem[a & 0xFFFF]; }
    L32_INLINE static int Write(Machine& m, int32_t a, int v) {
        m.CpuMem[a & 0xFFFF] = static_cast<Cell>(v);
        return 0;
    }
    L32_INLINE static bool TakesModify(int32_t) { return true; }
};

struct NoTrace {};

// Why the loop over instructions ends. Everything that calls out of line (the fatal messages, the wait-loop
// check) happens after the loop has stored the registers, so that no register has to live across a call.
// The reasons a caller sees are CpuStop's; WaitLoop and Slow (an instruction for the general step) never
// leave the call.
enum class Exit : uint8_t { Budget, Hook, NotEmulated, Unknown, AdcDecimal, SbcDecimal, TsbDecimal, WaitLoop, Slow };
L32_INLINE CpuStop StopOf(Exit e) {
    return e >= Exit::WaitLoop ? CpuStop::Budget : static_cast<CpuStop>(static_cast<uint8_t>(e));
}

// The registers of one call, held in locals that the compiler keeps in machine registers across
// instructions. N and Z are kept as the values they are derived from and C as 0 or 1; the flags become the
// booleans of Machine (Store) wherever anything outside the call can look: at return, before the hook, in
// the fatal paths. EffAddr is held here as well and written back at the same points, so that no instruction
// stores it. What few instructions touch (SP, the flags V, B, D and I, the branch offset OpValue) stays in
// Machine throughout, so that the registers are left to what nearly every instruction uses.
struct Cpu {
    Machine& m;
    int a, x, y;
    // RegPC is never cut to 16 bits; held unsigned here so that stepping past either end of the 32-bit range
    // wraps (as all arithmetic on the machine's state does) instead of overflowing. Its int32_t view is
    // the same two's-complement value.
    uint32_t pc;
    // The index of the cell the current opcode came from (RegPC AND $1FFFF at its fetch): its operand bytes
    // are the cells after it. This is the same as masking each operand byte's own address, as the cells at
    // $10000-$1FFFF are never written (an opcode fetched there is a BRK, which has no operand), and the
    // storage has two more cells after $1FFFF, so that the operand bytes of an opcode at its very end stay
    // inside it too.
    size_t at;
    // N and Z in one register, as nearly every instruction sets both from the same value v (nz = v, zero-
    // extended): FlagZ is the low 32 bits being 0, FlagN is bit 7 or bit 63 set. Where the two come from
    // different values (BIT, LSR, a pulled status), the low half gives Z and bit 63 gives N.
    uint64_t nz;
    int c;  // FlagC, 0 or 1
    int cur;
    int32_t ea;  // EffAddr
    // The budget less the cycles charged so far (the call ends once it is negative) and the instructions run
    // in this call share one 64-bit register, as every instruction changes both: the budget left times 2^24
    // plus the count. The count of one call stays far below 2^24 (at most one instruction per cycle of a
    // 16-bit budget, plus the turns of a wait loop, two per five cycles), so it never carries into the budget,
    // the register is negative exactly when the budget left is, and charging an instruction and counting it
    // is one addition of a constant small enough to be the instruction's immediate.
    int64_t meter;
    Exit exit;  // why the loop over instructions ended

    static constexpr int kCountBits = 24;
    L32_INLINE int left() const { return static_cast<int>(meter >> kCountBits); }
    L32_INLINE uint64_t count() const { return static_cast<uint64_t>(meter & ((int64_t{1} << kCountBits) - 1)); }
    L32_INLINE void SetMeter(int left, uint64_t count) {
        meter = static_cast<int64_t>(left) * (int64_t{1} << kCountBits) + static_cast<int64_t>(count);
    }
    // One instruction run and its cycles charged.
    template <int kCycles>
    L32_INLINE void ChargeInstruction() { meter += 1 - (int64_t{kCycles} << kCountBits); }
    // Cycles on top of an instruction's own (a taken branch, a sprite DMA).
    L32_INLINE void Charge(int cycles) { meter -= static_cast<int64_t>(cycles) * (int64_t{1} << kCountBits); }
    // An instruction counted that charges nothing (one the interpreter cannot run).
    L32_INLINE void CountOnly() { meter += 1; }
    L32_INLINE bool BudgetLeft() const { return meter >= 0; }

    static constexpr uint64_t kNBits = (uint64_t{1} << 63) | 0x80;
    L32_INLINE void SetNZ(int value) { nz = static_cast<uint32_t>(value); }
    // Z from `zero_unless` (FlagZ when it is 0), N from `negative`.
    L32_INLINE void SetNZApart(bool negative, uint32_t zero_unless) {
        nz = (static_cast<uint64_t>(negative) << 63) | zero_unless;
    }
    L32_INLINE bool N() const { return (nz & kNBits) != 0; }
    L32_INLINE bool Z() const { return static_cast<uint32_t>(nz) == 0; }
};

Cpu Load(Machine& m) {
    return Cpu{m, m.RegA, m.RegX, m.RegY, static_cast<uint32_t>(m.RegPC), 0,
               (m.FlagN ? uint64_t{1} << 63 : 0) | (m.FlagZ ? 0u : 1u), m.FlagC ? 1 : 0, m.CurOpcode, m.EffAddr, 0, Exit::Budget};
}

// The registers again from Machine, after a call that may have looked at them.
void Reload(Cpu& r) {
    const Machine& m = r.m;
    r.a = m.RegA; r.x = m.RegX; r.y = m.RegY; r.pc = static_cast<uint32_t>(m.RegPC);
    r.SetNZApart(m.FlagN, m.FlagZ ? 0u : 1u); r.c = m.FlagC ? 1 : 0;
    r.cur = m.CurOpcode;
    r.ea = m.EffAddr;
    r.exit = Exit::Budget;
}

void Store(const Cpu& r) {
    Machine& m = r.m;
    m.RegA = static_cast<int16_t>(r.a);
    m.RegX = static_cast<int16_t>(r.x);
    m.RegY = static_cast<int16_t>(r.y);
    m.RegPC = static_cast<int32_t>(r.pc);
    m.FlagN = r.N();
    m.FlagZ = r.Z();
    m.FlagC = r.c;
    m.CurOpcode = static_cast<int16_t>(r.cur);
    m.EffAddr = r.ea;
}

int PackStatus(const Machine& m, bool n, bool z, bool c) {
    return (n ? 0x80 : 0) | (m.FlagV ? 0x40 : 0) | (m.FlagB ? 0x10 : 0) | (m.FlagD ? 0x08 : 0) |
           (m.FlagI ? 0x04 : 0) | (z ? 0x02 : 0) | (c ? 0x01 : 0);
}
int PackStatus(const Cpu& r) { return PackStatus(r.m, r.N(), r.Z(), r.c); }

void UnpackStatus(Cpu& r, int s) {
    Machine& m = r.m;
    m.FlagV = s & 0x40; m.FlagB = s & 0x10; m.FlagD = s & 0x08; m.FlagI = s & 0x04;
    r.SetNZApart(s & 0x80, ~s & 0x02); r.c = s & 1;
}

// Direct reads of CpuMem (pointers, the look at a wait loop): masked so that any address stays
// inside. Opcode fetches mask RegPC the same way; operand bytes are the cells after the opcode's (Cpu::at).
// (A negative address converts to its two's-complement pattern, so it is masked the same way.)
L32_INLINE int Direct(const Machine& m, uint32_t a) { return m.CpuMem[a & kDirectMask]; }

// The two bytes of a pushed return address (JSR, BRK, NMI). For RegPC in $0000-$FFFF these are RegPC div 256
// and RegPC AND $FF. A RegPC that has left the address space pushes its low 16 bits, so that every stack cell
// still holds a byte (a later PLA or RTS sees 0..255) and a return lands back inside $0000-$FFFF.
L32_INLINE int PcHigh(const Cpu& r) { return static_cast<int>((r.pc >> 8) & 0xFF); }
L32_INLINE int PcLow(const Cpu& r) { return static_cast<int>(r.pc & 0xFF); }

// The stack page is read and written directly; SP is masked as an index so that a TXS of an odd value
// (X loaded from a cell above 255) still lands on page 1.
L32_INLINE void Push(Cpu& r, int v) {
    Machine& m = r.m;
    m.CpuMem[0x100 | (m.RegSP & 0xFF)] = static_cast<Cell>(v);
    m.RegSP = static_cast<int16_t>((m.RegSP - 1) & 0xFF);
}
L32_INLINE int Pull(Cpu& r) {
    Machine& m = r.m;
    m.RegSP = static_cast<int16_t>((m.RegSP + 1) & 0xFF);
    return m.CpuMem[0x100 | m.RegSP];
}

// ---- Addressing: the effective address (or the branch offset) and the advance of PC, by mode ----

// EffAddr is set by every mode that forms an address; Implied and Relative leave it as it was, and Relative
// sets OpValue to the signed offset. PC moves past the operand bytes the mode's format gives, and the index
// register a mode adds is the one its format names.
struct Operand {
    int32_t ea;
    int offset;
};

template <Index I>
L32_INLINE int IndexValue(const Cpu& r) {
    if constexpr (I == Index::X) return r.x;
    else if constexpr (I == Index::Y) return r.y;
    else return 0;
}

template <int MODE>
L32_INLINE Operand Address(Cpu& r) {
    constexpr OperandFormat f = FormatOf(MODE);
    Machine& m = r.m;
    const uint32_t pc = r.pc;
    r.pc = pc + f.length;
    // The operand's bytes, low byte first.
    int32_t v = 0;
    if constexpr (f.length >= 1) v = m.CpuMem[r.at + 1];
    if constexpr (f.length == 2) v += 256 * m.CpuMem[r.at + 2];
    [[maybe_unused]] const int index = IndexValue<f.index>(r);
    int32_t ea;
    if constexpr (MODE == AbsoluteX || MODE == AbsoluteY) {
        ea = (v + index) & 0xFFFF;
    } else if constexpr (MODE == ZeroPageX || MODE == ZeroPageY) {
        ea = (v + index) & 0xFF;
    } else if constexpr (MODE == Absolute || MODE == ZeroPage) {
        ea = v;
    } else if constexpr (MODE == Immediate) {
        ea = static_cast<int32_t>(pc);
    } else if constexpr (MODE == Relative) {
        const int offset = v >= 128 ? v - 256 : v;
        m.OpValue = static_cast<int16_t>(offset);
        return {r.ea, offset};
    } else if constexpr (MODE == IndexedIndirect) {
        // The pointer's high byte comes from p + 1 with no wrap inside page 0 (p = $FF reads $0100).
        const int32_t p = (v + index) & 0xFF;
        ea = Direct(m, p) + 256 * Direct(m, p + 1);
    } else if constexpr (MODE == IndirectIndexed) {
        ea = (Direct(m, v) + 256 * Direct(m, v + 1) + index) & 0xFFFF;
    } else if constexpr (MODE == Indirect) {
        // JMP ($10FF) takes its high byte from $1100; JMP ($FFFF) from the extra, always-zero cell $10000.
        ea = (Direct(m, v) + 256 * Direct(m, v + 1)) & 0xFFFF;
    } else {
        static_assert(MODE == Implied, "every mode of the grid forms its operand here");
        return {r.ea, 0};
    }
    r.ea = ea;
    return {ea, 0};
}

// ---- Operations: one small function per instruction ----
// Read operations take the operand M; write operations give the value to store; read-modify-write
// operations take the old value and give the new one; branch conditions say whether the branch is taken.

L32_INLINE void Lda(Cpu& r, int v) { r.a = v; r.SetNZ(v); }
L32_INLINE void Ldx(Cpu& r, int v) { r.x = v; r.SetNZ(v); }
L32_INLINE void Ldy(Cpu& r, int v) { r.y = v; r.SetNZ(v); }
L32_INLINE void And(Cpu& r, int v) { r.a &= v; r.SetNZ(r.a); }
L32_INLINE void Ora(Cpu& r, int v) { r.a |= v; r.SetNZ(r.a); }
L32_INLINE void Eor(Cpu& r, int v) { r.a ^= v; r.SetNZ(r.a); }

L32_INLINE void Adc(Cpu& r, int v) {
    const int s = r.a + v + r.c;
    const int t = s - (r.a >= 128 ? 256 : 0) - (v >= 128 ? 256 : 0);
    r.m.FlagV = t > 127 || t < -128;
    r.c = (s >> 8) & 1;
    r.a = s & 0xFF;
    r.SetNZ(r.a);
}

L32_INLINE void Sbc(Cpu& r, int v) {
    const int borrow = 1 - r.c;
    const int d = r.a - v - borrow;
    r.c = d >= 0;
    const int sd = (r.a >= 128 ? r.a - 256 : r.a) - (v >= 128 ? v - 256 : v) - borrow;
    r.m.FlagV = sd < -128 || sd > 127;
    r.a = d & 0xFF;
    r.SetNZ(r.a);
}

// d := register - M as a signed number: C when d >= 0, Z when d = 0, N from bit 7 of d.
L32_INLINE void Compare(Cpu& r, int reg, int v) {
    const int d = reg - v;
    r.c = d >= 0;
    r.SetNZ(d);
}
L32_INLINE void Cmp(Cpu& r, int v) { Compare(r, r.a, v); }
L32_INLINE void Cpx(Cpu& r, int v) { Compare(r, r.x, v); }
L32_INLINE void Cpy(Cpu& r, int v) { Compare(r, r.y, v); }

L32_INLINE void Bit(Cpu& r, int v) {
    // Bit 7 of v at bit 63; bit 7 of A AND v, if set, is bit 7 of v as well.
    r.nz = static_cast<uint32_t>(r.a & v) | (static_cast<uint64_t>(static_cast<uint32_t>(v)) << 56);
    r.m.FlagV = v & 0x40;
}

L32_INLINE int Sta(const Cpu& r) { return r.a; }
L32_INLINE int Stx(const Cpu& r) { return r.x; }
L32_INLINE int Sty(const Cpu& r) { return r.y; }

L32_INLINE int Inc(Cpu& r, int v) { v = (v + 1) & 0xFF; r.SetNZ(v); return v; }
L32_INLINE int Dec(Cpu& r, int v) { v = (v - 1) & 0xFF; r.SetNZ(v); return v; }
L32_INLINE int Asl(Cpu& r, int v) { r.c = (v >> 7) & 1; v = (v * 2) & 0xFF; r.SetNZ(v); return v; }
L32_INLINE int Lsr(Cpu& r, int v) { r.c = v & 1; v = v / 2; r.SetNZApart(false, static_cast<uint32_t>(v) << 8); return v; }
L32_INLINE int Rol(Cpu& r, int v) { const int t = v * 2 + r.c; r.c = (t >> 8) & 1; v = t & 0xFF; r.SetNZ(v); return v; }
L32_INLINE int Ror(Cpu& r, int v) { const int t = v + 256 * r.c; r.c = t & 1; v = t / 2; r.SetNZ(v); return v; }
// TSB in binary mode: the operand is read and written back unchanged.
L32_INLINE int Tsb(Cpu&, int v) { return v; }

L32_INLINE void Inx(Cpu& r) { r.x = (r.x + 1) & 0xFF; r.SetNZ(r.x); }
L32_INLINE void Iny(Cpu& r) { r.y = (r.y + 1) & 0xFF; r.SetNZ(r.y); }
L32_INLINE void Dex(Cpu& r) { r.x = (r.x - 1) & 0xFF; r.SetNZ(r.x); }
L32_INLINE void Dey(Cpu& r) { r.y = (r.y - 1) & 0xFF; r.SetNZ(r.y); }
L32_INLINE void Tax(Cpu& r) { r.x = r.a; r.SetNZ(r.x); }
L32_INLINE void Tay(Cpu& r) { r.y = r.a; r.SetNZ(r.y); }
L32_INLINE void Txa(Cpu& r) { r.a = r.x; r.SetNZ(r.a); }
L32_INLINE void Tya(Cpu& r) { r.a = r.y; r.SetNZ(r.a); }
L32_INLINE void Tsx(Cpu& r) { r.x = r.m.RegSP; r.SetNZ(r.x); }
L32_INLINE void Txs(Cpu& r) { r.m.RegSP = static_cast<int16_t>(r.x); }
L32_INLINE void Clc(Cpu& r) { r.c = 0; }
L32_INLINE void Cli(Cpu& r) { r.m.FlagI = false; }
L32_INLINE void Clv(Cpu& r) { r.m.FlagV = false; }
L32_INLINE void Cld(Cpu& r) { r.m.FlagD = false; }
L32_INLINE void Sec(Cpu& r) { r.c = 1; }
L32_INLINE void Sei(Cpu& r) { r.m.FlagI = true; }
L32_INLINE void Sed(Cpu& r) { r.m.FlagD = true; }
L32_INLINE void Nop(Cpu&) {}


// Jumps and the stack (the stack page is read and written directly).
L32_INLINE void Jmp(Cpu& r, int32_t ea) { r.pc = static_cast<uint32_t>(ea); }
L32_INLINE void Jsr(Cpu& r, int32_t ea) {
    r.pc -= 1;
    Push(r, PcHigh(r));
    Push(r, PcLow(r));
    r.pc = static_cast<uint32_t>(ea);
}
L32_INLINE void Pha(Cpu& r) { Push(r, r.a); }
L32_INLINE void Pla(Cpu& r) { r.a = Pull(r); r.SetNZ(r.a); }
// The pushed status byte always has bit 2 set (4 is ORed in) and never bit 5.
L32_INLINE void Php(Cpu& r) { Push(r, PackStatus(r) | 4); }
L32_INLINE void Plp(Cpu& r) { UnpackStatus(r, Pull(r)); }
L32_INLINE void Rts(Cpu& r) {
    const int lo = Pull(r);
    const int hi = Pull(r);
    r.pc = static_cast<uint32_t>(lo + 256 * hi + 1);
}
L32_INLINE void Rti(Cpu& r) {
    UnpackStatus(r, Pull(r));
    const int lo = Pull(r);
    const int hi = Pull(r);
    r.pc = static_cast<uint32_t>(lo + 256 * hi);
}
// PC already points one past the BRK opcode. The pushed status has bit 4 set and the I bit as it was
// before the BRK.
L32_INLINE void Brk(Cpu& r) {
    r.m.FlagB = true;
    Push(r, PcHigh(r));
    Push(r, PcLow(r));
    Push(r, PackStatus(r) | 0x10);
    r.m.FlagI = true;
    r.pc = static_cast<uint32_t>(r.m.CpuMem[0xFFFE] + 256 * r.m.CpuMem[0xFFFF]);
}

// ---- Wait loops ----
// A game waiting for vertical blank spins in a loop of two instructions: a load, compare or BIT of one
// cell, and a branch back to it (LDA $10 / BEQ back, CMP $10 / BEQ back, BIT $2002 / BPL back). Such a loop
// is recognised when its branch is taken, and it is then advanced in one step by as many whole turns as the
// rest of the budget holds. The last turn, cut by the budget, runs as usual: its polled instruction always
// runs (it starts with cycles left), so the call ends on exactly the instruction, registers, flags,
// EffAddr, cycle count and overshoot it would have reached one instruction at a time.
//
// Why nothing can change the polled value inside a call: during ExecuteCpu, only the instructions it runs
// touch the machine. Vertical blank and the sprite-0 bit are set by the run loop between blocks, the NMI is
// entered between blocks, the pad changes only in the key events of the run loop's yields, and there is no
// IRQ. The loop's own two instructions write nothing. So every skipped turn reads the same value, leaves the
// same flags, and takes its branch when those flags take it: the turns are skipped only then, and each would
// have changed nothing but the cycles and the instruction count, which are added.
//
// Which cells: RAM ($0000-$1FFF, with its mirrors), whose reads have no side effect; and the status port
// (port 2 of $2000-$3FFF), whose read clears bits 6 and 7 of PpuStatus: the loop is skipped only when both
// are already clear, so each skipped read would have returned the same value and cleared nothing. Every
// other address (the other ports, the pad with its shift register, cartridge space) is left to run.
//
// Off for the hooked interpreter (the trace and breakpoints see every instruction), for the flat memory of
// the test vectors, and when Machine::IdleSkip is false (LUMBRA_NO_IDLE_SKIP=1). The debugger runs one
// instruction per call (budget 1), where no whole turn fits.

// For each opcode that can poll in a wait loop (LDA, LDX, LDY, CMP, CPX, CPY, BIT of a zero-page or absolute
// cell), the offset of the branch back to it: -4 after a 2-byte instruction, -5 after a 3-byte one; 0 for
// every other opcode.
constexpr std::array<int8_t, 256> kWaitLoopOffsets = [] {
    std::array<int8_t, 256> offsets{};
    for (int op = 0; op < 256; ++op) {
        const Ins i = kGrid[op].ins;
        const bool polls = i == Ins::LDA || i == Ins::LDX || i == Ins::LDY || i == Ins::CMP || i == Ins::CPX ||
                           i == Ins::CPY || i == Ins::BIT;
        if (polls && kGrid[op].mode == ZeroPage) offsets[op] = -4;
        if (polls && kGrid[op].mode == Absolute) offsets[op] = -5;
    }
    return offsets;
}();

// Whether a taken branch of `offset` has just come back to a polling instruction right before it.
// (The branch's offset, -4 or -5, is in OpValue.)
L32_INLINE bool BackToPoll(const Cpu& r) {
    if (!r.m.IdleSkip) return false;
    const unsigned op = static_cast<uint16_t>(Direct(r.m, r.pc));
    return op < 256 && kWaitLoopOffsets[op] == r.m.OpValue;
}

// What the skipped turns take: their cycles and instructions (both 0 when nothing is skipped).
struct Skip {
    int cycles;
    int instructions;
};

// The whole turns that fit in `left` of the loop that starts at RegPC, just reached by the taken branch
// CurOpcode with offset OpValue (the registers are stored).
[[gnu::noinline]] Skip WaitLoopTurns(const Machine& m, int left) {
    const auto pc = static_cast<uint32_t>(m.RegPC);
    const int op = Direct(m, pc);
    if (left < 0 || op < 0 || op > 255 || kWaitLoopOffsets[op] == 0 || kWaitLoopOffsets[op] != m.OpValue) {
        return {0, 0};
    }
    const int32_t address = kGrid[op].mode == ZeroPage ? Direct(m, pc + 1)
                                                       : Direct(m, pc + 1) + 256 * Direct(m, pc + 2u);
    int value;
    const auto cell = static_cast<uint32_t>(address);
    if (cell < 0x2000) {
        value = m.CpuMem[cell & 0x07FF];
    } else if (cell < 0x4000 && (cell & 7) == 2 && (m.PpuStatus & 0xC0) == 0) {
        value = m.PpuStatus;
    } else {
        return {0, 0};
    }
    // The flags every turn's polled instruction leaves (the value never changes), and so whether every
    // turn's branch is taken.
    bool n = false, z = false, c = m.FlagC, v = m.FlagV;
    const auto loads = [&](int reg) {
        n = reg & 0x80;
        z = reg == 0;
    };
    const auto compares = [&](int reg) {
        const int d = reg - value;
        c = d >= 0;
        z = d == 0;
        n = d & 0x80;
    };
    switch (kGrid[op].ins) {
        case Ins::LDA: case Ins::LDX: case Ins::LDY: loads(value); break;
        case Ins::CMP: compares(m.RegA); break;
        case Ins::CPX: compares(m.RegX); break;
        case Ins::CPY: compares(m.RegY); break;
        case Ins::BIT:
            n = value & 0x80;
            z = (m.RegA & value) == 0;
            v = value & 0x40;
            break;
        default: return {0, 0};
    }
    if (!BranchTaken(kGrid[m.CurOpcode & 0xFF].ins, n, v, z, c)) return {0, 0};
    // One turn: the polled instruction, then the branch (2 cycles, 1 more taken).
    const int turn = kGrid[op].cycles + 3;
    const int turns = left / turn;
    return {turns * turn, 2 * turns};
}

// The budget left and the instructions counted, handed through memory.
struct Parked {
    int left;
    uint64_t count;
};
// Takes the skipped turns off the budget and adds them to the count.
[[gnu::noinline]] void AdvanceWaitLoop(const Machine& m, Parked& p) {
    const Skip skip = WaitLoopTurns(m, p.left);
    p.left -= skip.cycles;
    p.count += static_cast<uint64_t>(skip.instructions);
}

// ---- Shapes: how an instruction uses its operand ----

// Leave: the call ends after the instruction. Slow: the bus does not take the access itself; nothing of the
// instruction has been done yet (registers, flags, cells and cycles are as before it), and the general step
// runs it.
enum class Stop { No, Leave, Slow, Back };

template <class Bus, auto Op>
L32_INLINE Stop Read(Cpu& r, Operand o) { Op(r, Bus::Read(r.m, o.ea)); return Stop::No; }

// The value a write operation gives is a register's; working it out changes nothing.
template <class Bus, auto Op>
L32_INLINE Stop Write(Cpu& r, Operand o) {
    const int charged = Bus::Write(r.m, o.ea, Op(r));
    if (charged == kGeneral) return Stop::Slow;
    r.Charge(charged);
    return Stop::No;
}

// One read and one write, or the accumulator for the Implied forms.
template <class Bus, int MODE, auto Op>
L32_INLINE Stop Modify(Cpu& r, Operand o) {
    if constexpr (MODE == Implied) {
        r.a = Op(r, r.a);
    } else {
        // RAM first: the test the access makes anyway.
        if (static_cast<uint32_t>(o.ea) >= 0x800 && !Bus::TakesModify(o.ea)) [[unlikely]] return Stop::Slow;
        r.Charge(Bus::Write(r.m, o.ea, Op(r, Bus::Read(r.m, o.ea))));
    }
    return Stop::No;
}

template <auto Op>
L32_INLINE Stop Implied(Cpu& r, Operand) { Op(r); return Stop::No; }

template <auto Op>
L32_INLINE Stop Jump(Cpu& r, Operand o) { Op(r, o.ea); return Stop::No; }

// ADC, SBC and TSB end the program in decimal mode, before the operand is read.
template <auto Shape, Exit kWhy>
L32_INLINE Stop BinaryOnly(Cpu& r, Operand o) {
    if (r.m.FlagD) {
        r.exit = kWhy;
        return Stop::Leave;
    }
    return Shape(r, o);
}

// A taken branch costs one more cycle.
// A taken branch of -4 or -5 may have come back to a wait loop (Stop::Back): Step looks once the instruction
// is charged, and only if the budget has cycles left for the loop (otherwise the call ends anyway).
template <class Bus, bool kHooked, Ins I>
L32_INLINE Stop Branch(Cpu& r, Operand o) {
    if (BranchTaken(I, r.N(), r.m.FlagV, r.Z(), r.c)) [[likely]] {
        r.pc += static_cast<uint32_t>(o.offset);
        r.Charge(1);
        if constexpr (Bus::kWaitLoops && !kHooked) {
            if (static_cast<unsigned>(o.offset + 5) <= 1) return Stop::Back;
        }
    }
    return Stop::No;
}

// The execution step of an instruction: its shape and its operation. The addressing mode comes from the grid.
template <class Bus, bool H, int M, Ins I>
L32_INLINE Stop Execute(Cpu& r, Operand o) {
    // clang-format off
    if constexpr (I == Ins::LDA) return Read<Bus, Lda>(r, o);
    else if constexpr (I == Ins::LDX) return Read<Bus, Ldx>(r, o);
    else if constexpr (I == Ins::LDY) return Read<Bus, Ldy>(r, o);
    else if constexpr (I == Ins::STA) return Write<Bus, Sta>(r, o);
    else if constexpr (I == Ins::STX) return Write<Bus, Stx>(r, o);
    else if constexpr (I == Ins::STY) return Write<Bus, Sty>(r, o);
    else if constexpr (I == Ins::AND) return Read<Bus, And>(r, o);
    else if constexpr (I == Ins::ORA) return Read<Bus, Ora>(r, o);
    else if constexpr (I == Ins::EOR) return Read<Bus, Eor>(r, o);
    else if constexpr (I == Ins::ADC) return BinaryOnly<Read<Bus, Adc>, Exit::AdcDecimal>(r, o);
    else if constexpr (I == Ins::SBC) return BinaryOnly<Read<Bus, Sbc>, Exit::SbcDecimal>(r, o);
    else if constexpr (I == Ins::CMP) return Read<Bus, Cmp>(r, o);
    else if constexpr (I == Ins::CPX) return Read<Bus, Cpx>(r, o);
    else if constexpr (I == Ins::CPY) return Read<Bus, Cpy>(r, o);
    else if constexpr (I == Ins::BIT) return Read<Bus, Bit>(r, o);
    else if constexpr (I == Ins::INC) return Modify<Bus, M, Inc>(r, o);
    else if constexpr (I == Ins::DEC) return Modify<Bus, M, Dec>(r, o);
    else if constexpr (I == Ins::ASL) return Modify<Bus, M, Asl>(r, o);
    else if constexpr (I == Ins::LSR) return Modify<Bus, M, Lsr>(r, o);
    else if constexpr (I == Ins::ROL) return Modify<Bus, M, Rol>(r, o);
    else if constexpr (I == Ins::ROR) return Modify<Bus, M, Ror>(r, o);
    else if constexpr (I == Ins::TSB) return BinaryOnly<Modify<Bus, M, Tsb>, Exit::TsbDecimal>(r, o);
    else if constexpr (I == Ins::INX) return Implied<Inx>(r, o);
    else if constexpr (I == Ins::INY) return Implied<Iny>(r, o);
    else if constexpr (I == Ins::DEX) return Implied<Dex>(r, o);
    else if constexpr (I == Ins::DEY) return Implied<Dey>(r, o);
    else if constexpr (I == Ins::TAX) return Implied<Tax>(r, o);
    else if constexpr (I == Ins::TAY) return Implied<Tay>(r, o);
    else if constexpr (I == Ins::TXA) return Implied<Txa>(r, o);
    else if constexpr (I == Ins::TYA) return Implied<Tya>(r, o);
    else if constexpr (I == Ins::TSX) return Implied<Tsx>(r, o);
    else if constexpr (I == Ins::TXS) return Implied<Txs>(r, o);
    else if constexpr (I == Ins::CLC) return Implied<Clc>(r, o);
    else if constexpr (I == Ins::CLI) return Implied<Cli>(r, o);
    else if constexpr (I == Ins::CLV) return Implied<Clv>(r, o);
    else if constexpr (I == Ins::CLD) return Implied<Cld>(r, o);
    else if constexpr (I == Ins::SEC) return Implied<Sec>(r, o);
    else if constexpr (I == Ins::SEI) return Implied<Sei>(r, o);
    else if constexpr (I == Ins::SED) return Implied<Sed>(r, o);
    else if constexpr (I == Ins::NOP) return Implied<Nop>(r, o);
    else if constexpr (I == Ins::PHA) return Implied<Pha>(r, o);
    else if constexpr (I == Ins::PLA) return Implied<Pla>(r, o);
    else if constexpr (I == Ins::PHP) return Implied<Php>(r, o);
    else if constexpr (I == Ins::PLP) return Implied<Plp>(r, o);
    else if constexpr (I == Ins::RTS) return Implied<Rts>(r, o);
    else if constexpr (I == Ins::RTI) return Implied<Rti>(r, o);
    else if constexpr (I == Ins::BRK) return Implied<Brk>(r, o);
    else if constexpr (I == Ins::JMP) return Jump<Jmp>(r, o);
    else if constexpr (I == Ins::JSR) return Jump<Jsr>(r, o);
    else if constexpr (I == Ins::BPL) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BMI) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BVC) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BVS) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BCC) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BCS) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BNE) return Branch<Bus, H, I>(r, o);
    else if constexpr (I == Ins::BEQ) return Branch<Bus, H, I>(r, o);
    else static_assert(I == Ins::None, "every instruction of the grid has an execution step");
    // clang-format on
}

// One generated case: the cell's cycles (a constant), its addressing, its execution step. False when the
// call ends after it (the budget is spent, or the program ended). An undefined cell of the grid has its own
// case that ends the program, charging nothing.
template <class Bus, bool kHooked, int OP>
L32_INLINE bool Step(Cpu& r) {
    constexpr GridEntry e = kGrid[OP];
    if constexpr (kHooked) r.cur = OP;
    if constexpr (e.ins == Ins::None) {
        r.CountOnly();
        r.exit = Exit::NotEmulated;
        return false;
    } else {
        // Charged after the execution step (nothing there reads the meter), so that the test of the budget
        // left is the addition's own sign.
        const Operand o = Address<e.mode>(r);
        const Stop stop = Execute<Bus, kHooked, e.mode, e.ins>(r, o);
        if (stop == Stop::Slow) {
            // Back to the opcode (no instruction that reaches the bus moves PC but past its operand).
            r.pc -= 1 + FormatOf(e.mode).length;
            r.exit = Exit::Slow;
            return false;
        }
        r.ChargeInstruction<e.cycles>();
        if (stop == Stop::Leave) return false;
        if constexpr (e.mode == Relative) {
            if (stop == Stop::Back && r.BudgetLeft() && BackToPoll(r)) [[unlikely]] {
                r.exit = Exit::WaitLoop;
                return false;
            }
        }
        return r.BudgetLeft();
    }
}

// The 256 opcodes, for generating one piece of code per opcode.
#define L32_OPCODES(X) \
    X(0x00) X(0x01) X(0x02) X(0x03) X(0x04) X(0x05) X(0x06) X(0x07) X(0x08) X(0x09) X(0x0A) X(0x0B) X(0x0C) X(0x0D) X(0x0E) X(0x0F) \
    X(0x10) X(0x11) X(0x12) X(0x13) X(0x14) X(0x15) X(0x16) X(0x17) X(0x18) X(0x19) X(0x1A) X(0x1B) X(0x1C) X(0x1D) X(0x1E) X(0x1F) \
    X(0x20) X(0x21) X(0x22) X(0x23) X(0x24) X(0x25) X(0x26) X(0x27) X(0x28) X(0x29) X(0x2A) X(0x2B) X(0x2C) X(0x2D) X(0x2E) X(0x2F) \
    X(0x30) X(0x31) X(0x32) X(0x33) X(0x34) X(0x35) X(0x36) X(0x37) X(0x38) X(0x39) X(0x3A) X(0x3B) X(0x3C) X(0x3D) X(0x3E) X(0x3F) \
    X(0x40) X(0x41) X(0x42) X(0x43) X(0x44) X(0x45) X(0x46) X(0x47) X(0x48) X(0x49) X(0x4A) X(0x4B) X(0x4C) X(0x4D) X(0x4E) X(0x4F) \
    X(0x50) X(0x51) X(0x52) X(0x53) X(0x54) X(0x55) X(0x56) X(0x57) X(0x58) X(0x59) X(0x5A) X(0x5B) X(0x5C) X(0x5D) X(0x5E) X(0x5F) \
    X(0x60) X(0x61) X(0x62) X(0x63) X(0x64) X(0x65) X(0x66) X(0x67) X(0x68) X(0x69) X(0x6A) X(0x6B) X(0x6C) X(0x6D) X(0x6E) X(0x6F) \
    X(0x70) X(0x71) X(0x72) X(0x73) X(0x74) X(0x75) X(0x76) X(0x77) X(0x78) X(0x79) X(0x7A) X(0x7B) X(0x7C) X(0x7D) X(0x7E) X(0x7F) \
    X(0x80) X(0x81) X(0x82) X(0x83) X(0x84) X(0x85) X(0x86) X(0x87) X(0x88) X(0x89) X(0x8A) X(0x8B) X(0x8C) X(0x8D) X(0x8E) X(0x8F) \
    X(0x90) X(0x91) X(0x92) X(0x93) X(0x94) X(0x95) X(0x96) X(0x97) X(0x98) X(0x99) X(0x9A) X(0x9B) X(0x9C) X(0x9D) X(0x9E) X(0x9F) \
    X(0xA0) X(0xA1) X(0xA2) X(0xA3) X(0xA4) X(0xA5) X(0xA6) X(0xA7) X(0xA8) X(0xA9) X(0xAA) X(0xAB) X(0xAC) X(0xAD) X(0xAE) X(0xAF) \
    X(0xB0) X(0xB1) X(0xB2) X(0xB3) X(0xB4) X(0xB5) X(0xB6) X(0xB7) X(0xB8) X(0xB9) X(0xBA) X(0xBB) X(0xBC) X(0xBD) X(0xBE) X(0xBF) \
    X(0xC0) X(0xC1) X(0xC2) X(0xC3) X(0xC4) X(0xC5) X(0xC6) X(0xC7) X(0xC8) X(0xC9) X(0xCA) X(0xCB) X(0xCC) X(0xCD) X(0xCE) X(0xCF) \
    X(0xD0) X(0xD1) X(0xD2) X(0xD3) X(0xD4) X(0xD5) X(0xD6) X(0xD7) X(0xD8) X(0xD9) X(0xDA) X(0xDB) X(0xDC) X(0xDD) X(0xDE) X(0xDF) \
    X(0xE0) X(0xE1) X(0xE2) X(0xE3) X(0xE4) X(0xE5) X(0xE6) X(0xE7) X(0xE8) X(0xE9) X(0xEA) X(0xEB) X(0xEC) X(0xED) X(0xEE) X(0xEF) \
    X(0xF0) X(0xF1) X(0xF2) X(0xF3) X(0xF4) X(0xF5) X(0xF6) X(0xF7) X(0xF8) X(0xF9) X(0xFA) X(0xFB) X(0xFC) X(0xFD) X(0xFE) X(0xFF)

// How the interpreter goes from one instruction to the next. Where the compiler has label addresses (GCC and
// Clang), each opcode's code ends with its own fetch and an indirect jump through a table of 256 labels: one
// jump per instruction, each predicted on its own. Elsewhere, or with LUMBRA_SWITCH_DISPATCH defined (the CMake
// option of that name), one switch in a loop, the portable form; the test suite runs the CPU tests against
// both.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(LUMBRA_SWITCH_DISPATCH)
#define L32_COMPUTED_GOTO 1
#else
#define L32_COMPUTED_GOTO 0
#endif

// The general step: the one instruction at RegPC (its opcode one of 0..255, as dispatched) with the console's
// whole bus, for an access the plain interpreter's loop does not make itself (a sprite DMA). The registers come from Machine
// and go back there; the budget left and the count are handed through `p`. Gives Budget when the call may go
// on (if budget is left), or why it ends.
[[gnu::noinline]] Exit SlowStep(Machine& m, Parked& p) {
    Cpu r = Load(m);
    r.SetMeter(p.left, p.count);
    r.at = r.pc & kDirectMask;
    const unsigned op = static_cast<uint8_t>(m.CpuMem[r.at]);
    r.pc += 1;
    bool more = false;
    switch (op) {
#define L32_CASE(n) \
    case n: more = Step<RealBus, false, n>(r); break;
        L32_OPCODES(L32_CASE)
#undef L32_CASE
    }
    if (!more) r.cur = static_cast<int>(op);
    Store(r);
    p.left = r.left();
    p.count = r.count();
    return more ? Exit::Budget : r.exit;
}

#if L32_COMPUTED_GOTO
// The dispatch table of every 16-bit cell value: the 256 opcodes' code, then the end for an unrecognised
// opcode for every value a byte cannot hold. Indexing it with the whole cell is the range check, so a
// dispatch is one load and one jump. 512 KiB, filled once per process.
constexpr int kCellValues = 65536;
bool FillTargets(void** wide, void* const* targets, void* unknown) {
    for (int i = 0; i < kCellValues; ++i) wide[i] = i < 256 ? targets[i] : unknown;
    return true;
}
#endif

// Stores the registers and asks the hook whether the next instruction runs.
template <class Hook>
L32_INLINE bool HookAllows(Cpu& r, Hook* hook, int budget) {
    Store(r);
    if (hook->BeforeInstruction(r.m, budget - r.left())) return true;
    r.exit = Exit::Hook;
    return false;
}

template <class Bus, class Hook>
CpuRun Run(Machine& m, int16_t budget, Hook* hook) {
    constexpr bool kHooked = !std::is_same_v<Hook, NoTrace>;
    Cpu r = Load(m);
    // The budget counts down in an int: with a 16-bit counter a budget near 32767 could never be exceeded
    // and the call would not return.
    r.SetMeter(budget, 0);
    while (r.BudgetLeft()) {
        // A cell may hold any 16-bit value; one outside 0..255 has no execution case and ends the program.
        unsigned op;
#if L32_COMPUTED_GOTO
#define L32_LABEL(n) &&op_##n,
        static void* const kTargets[256] = {L32_OPCODES(L32_LABEL)};
#undef L32_LABEL
        // The plain interpreter dispatches through the table of every cell value (see FillTargets); the
        // others test the range and take the 256 opcodes' table.
        constexpr bool kWideDispatch = std::is_same_v<Bus, InlineBus>;
        void* const* targets = kTargets;
        if constexpr (kWideDispatch) {
            static void* wide[kCellValues];
            static const bool filled = FillTargets(wide, kTargets, &&unknown);
            (void)filled;
            targets = wide;
        }
// N, Z, EffAddr and the meter are made to be in machine registers at every dispatch. Without it GCC gives
// them a home in the stack frame (the many paths out of the loop store them) and stores them there in
// nearly every instruction.
#define L32_PIN() asm("" : "+r"(r.nz), "+r"(r.ea), "+r"(r.meter), "+r"(r.c))
#define L32_NEXT()                                                   \
    do {                                                             \
        if constexpr (kHooked) {                                     \
            if (!HookAllows(r, hook, budget)) goto leave;            \
        }                                                            \
        r.at = r.pc & kDirectMask;                                   \
        op = static_cast<uint16_t>(m.CpuMem[r.at]);                  \
        r.pc += 1;                                                   \
        L32_PIN();                                                   \
        if constexpr (!kWideDispatch) {                              \
            if (op > 255) goto unknown;                              \
        }                                                            \
        goto* targets[op];                                           \
    } while (false)
        L32_NEXT();
#define L32_CODE(n)                                 \
    op_##n:                                         \
        if (Step<Bus, kHooked, n>(r)) L32_NEXT();   \
        r.cur = n;                                  \
        goto leave;
        L32_OPCODES(L32_CODE)
#undef L32_CODE
#undef L32_NEXT
    unknown:
        // The cell just fetched, read again, so that no dispatch has to keep the opcode for here.
        r.CountOnly();
        r.cur = static_cast<uint16_t>(m.CpuMem[r.at]);
        r.exit = Exit::Unknown;
    leave:
#else
        for (;;) {
            if constexpr (kHooked) {
                if (!HookAllows(r, hook, budget)) break;
            }
            r.at = r.pc & kDirectMask;
            op = static_cast<uint16_t>(m.CpuMem[r.at]);
            r.pc += 1;
            switch (op) {
#define L32_CASE(n)                                \
    case n:                                        \
        if (Step<Bus, kHooked, n>(r)) continue;    \
        r.cur = n;                                 \
        break;
                L32_OPCODES(L32_CASE)
#undef L32_CASE
                default:
                    r.CountOnly();
                    r.cur = static_cast<int>(op);
                    r.exit = Exit::Unknown;
                    break;
            }
            break;
        }
#endif
        if (r.exit != Exit::WaitLoop && r.exit != Exit::Slow) break;
        // A taken branch back to a possible wait loop, or an access for the general step: the registers go to
        // Machine for the call and come back from it, so that none lives across it. The budget and the count
        // are parked in memory across it too, so that the register allocator has no reason to keep them on
        // the stack everywhere else.
        Store(r);
        Parked parked{r.left(), r.count()};
        Exit after = Exit::Budget;
        if (r.exit == Exit::WaitLoop) {
            AdvanceWaitLoop(m, parked);
        } else {
            after = SlowStep(m, parked);
        }
        Reload(r);
        r.SetMeter(parked.left, parked.count);
        if (after != Exit::Budget) {
            r.exit = after;
            break;
        }
    }
    Store(r);
    const int cycles = budget - r.left();
    m.CycleCount = static_cast<int16_t>(cycles);
    m.TotalCycles += static_cast<uint64_t>(cycles);
    m.TotalInstructions += r.count();
    return {static_cast<int16_t>(r.left()), StopOf(r.exit)};
}

#undef L32_OPCODES

}  // namespace

const std::array<OpcodeEntry, 256>& OpcodeTable() {
    static constexpr std::array<OpcodeEntry, 256> kTable = [] {
        std::array<OpcodeEntry, 256> table{};
        for (int op = 0; op < 256; ++op) {
            const GridEntry& g = kGrid[op];
            if (g.ins == Ins::None) continue;
            OpcodeEntry& e = table[op];
            for (int k = 0; k < 4; ++k) e.Mnemonic[k] = g.name[k];
            e.Mode = g.mode;
            e.Cycles = g.cycles;
        }
        return table;
    }();
    return kTable;
}

CpuRun ExecuteCpu(Machine& m, int16_t budget) { return Run<InlineBus, NoTrace>(m, budget, nullptr); }
CpuRun ExecuteCpuTraced(Machine& m, int16_t budget, TraceHook& hook) {
    return Run<HookedBus, TraceHook>(m, budget, &hook);
}
CpuRun ExecuteCpuFlat(Machine& m, int16_t budget) { return Run<FlatBus, NoTrace>(m, budget, nullptr); }

CpuFault FaultMessage(const Machine& m, CpuStop why) {
    switch (why) {
        case CpuStop::NotEmulated:
            return {"Oh my god ! O opcode: " + Hex(m.CurOpcode & 0xFFFF) +
                    " was not yet emulated and doen't work with this version of Lumbra 32 ..."};
        case CpuStop::Unknown:
            return {"Oh oh ! The Opcode : " + Hex(m.CurOpcode & 0xFFFF) +
                    " não foi reconhecido, Pelo amor de Deus nos comunique em : " + kReportAddress +
                    ", dizendo qual era o ROM, qual o Mapper e o que você fez para provocar esse erro... "
                    "Valeu VizEZUvare...."};
        case CpuStop::AdcDecimal: return {"ADC in decimal mode not implemented yet"};
        case CpuStop::SbcDecimal: return {"SBC em modo decimal não implementado (ainda)"};
        case CpuStop::TsbDecimal: return {"TSB Opcode, not fully implemented", "Sorry !"};
        case CpuStop::Budget:
        case CpuStop::Hook: break;
    }
    return {};
}

uint8_t StatusByte(const Machine& m) { return static_cast<uint8_t>(PackStatus(m, m.FlagN, m.FlagZ, m.FlagC)); }

void SetStatusByte(Machine& m, int value) {
    Cpu r = Load(m);
    UnpackStatus(r, value);
    Store(r);
}

void EnterNmi(Machine& m) {
    Cpu r = Load(m);
    Push(r, PcHigh(r));
    Push(r, PcLow(r));
    m.FlagB = false;
    Push(r, PackStatus(r));  // nothing ORed in, unlike PHP
    m.FlagI = true;
    r.pc = static_cast<uint32_t>(m.CpuMem[0xFFFA] + 256 * m.CpuMem[0xFFFB]);
    Store(r);
}

// LUMBRA_NO_IDLE_SKIP=1 runs every instruction of the wait loops (to compare speeds, or to rule the fast path
// out); any other value, or none, lets the interpreter advance them in one step. Read once.
bool IdleSkipDefault() {
    static const bool on = [] {
        const char* off = std::getenv("LUMBRA_NO_IDLE_SKIP");
        return !(off && std::string(off) == "1");
    }();
    return on;
}

int32_t GetPC(const Machine& m) { return m.RegPC; }
void SetPC(Machine& m, int32_t value) { m.RegPC = value; }

void ResetCpu(Machine& m) {
    // The CPU is never reset: every register starts at zero, so the first run starts with a BRK at $0000.
    // The "Reset Vector" option turns this into the chip's reset, so cartridges start at their reset vector.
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
