#pragma once
// The opcode grid as data, laid out like the data sheet: row = high hex digit, column = low hex digit.
// OpcodeTable() is made from it at compile time, and so is the interpreter's per-opcode code, so the two
// cannot disagree.
//
// Timing: every immediate form costs 3 cycles, the zero-page stores ($84 $85 $86)
// cost 2, no entry adds a page-crossing cycle. TSB sits at $04/$0C, and $83 is an extra STA with the
// Relative mode.
#include <array>
#include <cstdint>

#include "core/machine.h"

namespace lumbra {

// Instruction identities, used only to pick the execution code.
enum class Ins : uint8_t {
    None, ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC, CLD, CLI, CLV, CMP, CPX, CPY,
    DEC, DEX, DEY, EOR, INC, INX, INY, JMP, JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL, ROR,
    RTI, RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSB, TSX, TXA, TXS, TYA,
};

struct GridEntry {
    Ins ins = Ins::None;
    char name[4] = "---";
    int16_t mode = NotEmulated;
    int16_t cycles = 0;
};

namespace grid_detail {
// One cell of the grid: mnemonic, mode/cycles.
#define L32_OP(N, MODE, CYC) GridEntry{Ins::N, #N, MODE, CYC}
#define L32_NO GridEntry{}
inline constexpr Mode AbsX = AbsoluteX, Imm = Immediate, Rel = Relative, AbsY = AbsoluteY, Abs = Absolute,
                      Zp = ZeroPage, ZpX = ZeroPageX, ZpY = ZeroPageY, Imp = Implied, IndX = IndexedIndirect,
                      IndY = IndirectIndexed, Ind = Indirect;
// clang-format off
inline constexpr std::array<GridEntry, 256> kGrid = {{
/*        x0                 x1                  x2     x3                 x4                 x5                 x6                 x7     x8                 x9                  xA                 xB     xC                 xD                  xE                  xF   */
/* 0x */ L32_OP(BRK,Imp,7),  L32_OP(ORA,IndX,6), L32_NO,L32_NO,            L32_OP(TSB,Zp,5),  L32_OP(ORA,Zp,3),  L32_OP(ASL,Zp,5),  L32_NO,L32_OP(PHP,Imp,3),  L32_OP(ORA,Imm,3),  L32_OP(ASL,Imp,2), L32_NO,L32_OP(TSB,Abs,4),  L32_OP(ORA,Abs,4),  L32_OP(ASL,Abs,6),  L32_NO,
/* 1x */ L32_OP(BPL,Rel,2),  L32_OP(ORA,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(ORA,ZpX,4), L32_OP(ASL,ZpX,6), L32_NO,L32_OP(CLC,Imp,2),  L32_OP(ORA,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(ORA,AbsX,4), L32_OP(ASL,AbsX,7), L32_NO,
/* 2x */ L32_OP(JSR,Abs,6),  L32_OP(AND,IndX,6), L32_NO,L32_NO,            L32_OP(BIT,Zp,3),  L32_OP(AND,Zp,3),  L32_OP(ROL,Zp,5),  L32_NO,L32_OP(PLP,Imp,4),  L32_OP(AND,Imm,3),  L32_OP(ROL,Imp,2), L32_NO,L32_OP(BIT,Abs,4),  L32_OP(AND,Abs,4),  L32_OP(ROL,Abs,6),  L32_NO,
/* 3x */ L32_OP(BMI,Rel,2),  L32_OP(AND,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(AND,ZpX,4), L32_OP(ROL,ZpX,6), L32_NO,L32_OP(SEC,Imp,2),  L32_OP(AND,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(AND,AbsX,4), L32_OP(ROL,AbsX,7), L32_NO,
/* 4x */ L32_OP(RTI,Imp,6),  L32_OP(EOR,IndX,6), L32_NO,L32_NO,            L32_NO,            L32_OP(EOR,Zp,3),  L32_OP(LSR,Zp,5),  L32_NO,L32_OP(PHA,Imp,3),  L32_OP(EOR,Imm,3),  L32_OP(LSR,Imp,2), L32_NO,L32_OP(JMP,Abs,3),  L32_OP(EOR,Abs,4),  L32_OP(LSR,Abs,6),  L32_NO,
/* 5x */ L32_OP(BVC,Rel,2),  L32_OP(EOR,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(EOR,ZpX,4), L32_OP(LSR,ZpX,6), L32_NO,L32_OP(CLI,Imp,2),  L32_OP(EOR,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(EOR,AbsX,4), L32_OP(LSR,AbsX,7), L32_NO,
/* 6x */ L32_OP(RTS,Imp,6),  L32_OP(ADC,IndX,6), L32_NO,L32_NO,            L32_NO,            L32_OP(ADC,Zp,3),  L32_OP(ROR,Zp,5),  L32_NO,L32_OP(PLA,Imp,4),  L32_OP(ADC,Imm,3),  L32_OP(ROR,Imp,2), L32_NO,L32_OP(JMP,Ind,5),  L32_OP(ADC,Abs,4),  L32_OP(ROR,Abs,6),  L32_NO,
/* 7x */ L32_OP(BVS,Rel,2),  L32_OP(ADC,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(ADC,ZpX,4), L32_OP(ROR,ZpX,6), L32_NO,L32_OP(SEI,Imp,2),  L32_OP(ADC,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(ADC,AbsX,4), L32_OP(ROR,AbsX,7), L32_NO,
/* 8x */ L32_NO,             L32_OP(STA,IndX,6), L32_NO,L32_OP(STA,Rel,4), L32_OP(STY,Zp,2),  L32_OP(STA,Zp,2),  L32_OP(STX,Zp,2),  L32_NO,L32_OP(DEY,Imp,2),  L32_NO,             L32_OP(TXA,Imp,2), L32_NO,L32_OP(STY,Abs,4),  L32_OP(STA,Abs,4),  L32_OP(STX,Abs,4),  L32_NO,
/* 9x */ L32_OP(BCC,Rel,2),  L32_OP(STA,IndY,6), L32_NO,L32_NO,            L32_OP(STY,ZpX,4), L32_OP(STA,ZpX,4), L32_OP(STX,ZpY,4), L32_NO,L32_OP(TYA,Imp,2),  L32_OP(STA,AbsY,5), L32_OP(TXS,Imp,2), L32_NO,L32_NO,             L32_OP(STA,AbsX,5), L32_NO,             L32_NO,
/* Ax */ L32_OP(LDY,Imm,3),  L32_OP(LDA,IndX,6), L32_OP(LDX,Imm,3),L32_NO, L32_OP(LDY,Zp,3),  L32_OP(LDA,Zp,3),  L32_OP(LDX,Zp,3),  L32_NO,L32_OP(TAY,Imp,2),  L32_OP(LDA,Imm,3),  L32_OP(TAX,Imp,2), L32_NO,L32_OP(LDY,Abs,4),  L32_OP(LDA,Abs,4),  L32_OP(LDX,Abs,4),  L32_NO,
/* Bx */ L32_OP(BCS,Rel,2),  L32_OP(LDA,IndY,5), L32_NO,L32_NO,            L32_OP(LDY,ZpX,4), L32_OP(LDA,ZpX,4), L32_OP(LDX,ZpY,4), L32_NO,L32_OP(CLV,Imp,2),  L32_OP(LDA,AbsY,4), L32_OP(TSX,Imp,2), L32_NO,L32_OP(LDY,AbsX,4), L32_OP(LDA,AbsX,4), L32_OP(LDX,AbsY,4), L32_NO,
/* Cx */ L32_OP(CPY,Imm,3),  L32_OP(CMP,IndX,6), L32_NO,L32_NO,            L32_OP(CPY,Zp,3),  L32_OP(CMP,Zp,3),  L32_OP(DEC,Zp,5),  L32_NO,L32_OP(INY,Imp,2),  L32_OP(CMP,Imm,3),  L32_OP(DEX,Imp,2), L32_NO,L32_OP(CPY,Abs,4),  L32_OP(CMP,Abs,4),  L32_OP(DEC,Abs,6),  L32_NO,
/* Dx */ L32_OP(BNE,Rel,2),  L32_OP(CMP,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(CMP,ZpX,4), L32_OP(DEC,ZpX,6), L32_NO,L32_OP(CLD,Imp,2),  L32_OP(CMP,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(CMP,AbsX,4), L32_OP(DEC,AbsX,7), L32_NO,
/* Ex */ L32_OP(CPX,Imm,3),  L32_OP(SBC,IndX,6), L32_NO,L32_NO,            L32_OP(CPX,Zp,3),  L32_OP(SBC,Zp,3),  L32_OP(INC,Zp,5),  L32_NO,L32_OP(INX,Imp,2),  L32_OP(SBC,Imm,3),  L32_OP(NOP,Imp,2), L32_NO,L32_OP(CPX,Abs,4),  L32_OP(SBC,Abs,4),  L32_OP(INC,Abs,6),  L32_NO,
/* Fx */ L32_OP(BEQ,Rel,2),  L32_OP(SBC,IndY,5), L32_NO,L32_NO,            L32_NO,            L32_OP(SBC,ZpX,4), L32_OP(INC,ZpX,6), L32_NO,L32_OP(SED,Imp,2),  L32_OP(SBC,AbsY,4), L32_NO,            L32_NO,L32_NO,             L32_OP(SBC,AbsX,4), L32_OP(INC,AbsX,7), L32_NO,
}};
// clang-format on
#undef L32_OP
#undef L32_NO
}  // namespace grid_detail

using grid_detail::kGrid;

// Each addressing mode's operand, the one description the interpreter and the disassembler read: how many
// bytes follow the opcode (the interpreter moves PC past them, the disassembler shows them), the index
// register the mode adds, and how the disassembler writes the operand (the text around its number).
enum class Index : uint8_t { None, X, Y };
struct OperandFormat {
    int8_t length = 0;  // operand bytes after the opcode: 0, 1, or 2 (low byte first)
    Index index = Index::None;
    const char* prefix = "";
    const char* suffix = "";
};

// clang-format off
inline constexpr std::array<OperandFormat, 14> kOperandFormats = {{
    /* 0, no mode           */ {},
    /* AbsoluteX            */ {2, Index::X,    "$",  ",X"},
    /* Immediate            */ {1, Index::None, "#$", ""},
    /* Relative             */ {1, Index::None, "$",  ""},    // written as the branch's target
    /* AbsoluteY            */ {2, Index::Y,    "$",  ",Y"},
    /* Absolute             */ {2, Index::None, "$",  ""},
    /* ZeroPage             */ {1, Index::None, "$",  ""},
    /* ZeroPageX            */ {1, Index::X,    "$",  ",X"},
    /* ZeroPageY            */ {1, Index::Y,    "$",  ",Y"},
    /* Implied              */ {},
    /* IndexedIndirect      */ {1, Index::X,    "($", ",X)"},  // X added to the pointer's address
    /* IndirectIndexed      */ {1, Index::Y,    "($", "),Y"},  // Y added to the address read there
    /* Indirect             */ {2, Index::None, "($", ")"},
    /* NotEmulated          */ {},
}};
// clang-format on

// The format of a mode code; a code outside the table has no operand.
constexpr const OperandFormat& FormatOf(int mode) {
    return kOperandFormats[mode >= 0 && mode < static_cast<int>(kOperandFormats.size()) ? mode : NotEmulated];
}

// Whether the branch instruction `ins` is taken with these flags (false for any other instruction). The
// interpreter's branches and its wait-loop check both ask here.
constexpr bool BranchTaken(Ins ins, bool n, bool v, bool z, bool c) {
    switch (ins) {
        case Ins::BPL: return !n;
        case Ins::BMI: return n;
        case Ins::BVC: return !v;
        case Ins::BVS: return v;
        case Ins::BCC: return !c;
        case Ins::BCS: return c;
        case Ins::BNE: return !z;
        case Ins::BEQ: return z;
        default: return false;
    }
}

}  // namespace lumbra
