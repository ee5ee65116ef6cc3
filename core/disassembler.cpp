#include "core/disassembler.h"

#include <string_view>
#include <utility>

#include "core/cpu6502.h"
#include "core/opcode_grid.h"

namespace lumbra {

namespace {

// The disassembler reads CpuMem directly, never through the bus, so disassembling over a port has no side
// effect. Addresses are masked exactly as the interpreter masks its fetches: an instruction at $FFFE or
// $FFFF (or a RegPC outside $0000-$FFFF) reads the never-written cells from $10000 on, which hold 0, and
// every read stays inside CpuMem.
inline int32_t MemAt(const Machine& m, int32_t address) {
    return m.CpuMem[static_cast<uint32_t>(address) & kDirectMask];
}

// Address arithmetic wraps at 32 bits, as RegPC's does in the interpreter (RegPC may hold any value).
inline int32_t Plus(int32_t address, int32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(offset));
}

// The last n characters of ("0" * n + Hex(value)): n upper-case hex digits, zero-padded or cut on the left.
void PutDigits(std::string& line, size_t at, int32_t value, size_t n) {
    const std::string h = Hex(value);
    for (size_t i = 0; i < n; ++i) {
        const size_t from = n - i;  // counted from the right
        line[at + i] = from <= h.size() ? h[h.size() - from] : '0';
    }
}

// Appends prefix, Hex(value) and suffix (appended piece by piece: no temporaries).
void Operand(std::string& line, std::string_view prefix, int32_t value, std::string_view suffix) {
    line.append(prefix);
    line.append(Hex(value));
    line.append(suffix);
}

struct Decoded {
    std::string line;
    int32_t next = 0;
    int16_t opcode = 0;
    bool setsEffAddr = false;
    int32_t effAddr = 0;
};

Decoded Decode(const Machine& m, int32_t start) {
    Decoded d;
    const int32_t op = MemAt(m, start);
    d.opcode = static_cast<int16_t>(op);
    // A cell outside 0..255 has no table entry; it reads as an undefined opcode, as the interpreter treats it.
    const bool inTable = op >= 0 && op <= 255;
    const OpcodeEntry* entry = inTable ? &OpcodeTable()[static_cast<size_t>(op)] : nullptr;
    const int mode = entry ? entry->Mode : static_cast<int>(NotEmulated);

    d.line.reserve(32);
    d.line.assign("0000          : ");
    PutDigits(d.line, 0, start, 4);
    d.line.append(entry ? std::string_view(entry->Mnemonic, 3) : std::string_view("---"));
    d.line += ' ';

    // The operand as the mode's format lays it out: its bytes, the number shown between the format's prefix
    // and suffix, and the effective address left in EffAddr. An indexed absolute mode adds its register
    // (wrapping at 16 bits) and shows that sum less the register; a branch shows its target and sets no
    // address; an immediate's address is its operand byte; every other mode shows, and sets, its operand.
    const OperandFormat& f = FormatOf(mode);
    const int32_t b0 = MemAt(m, Plus(start, 1));
    const int32_t value = f.length == 2 ? b0 + 256 * MemAt(m, Plus(start, 2)) : b0;
    const int32_t index = f.index == Index::X ? m.RegX : f.index == Index::Y ? m.RegY : 0;
    int32_t shown = value;
    if (mode == Relative) {
        shown = Plus(start, 2 + (b0 >= 128 ? b0 - 256 : b0));
    } else if (mode == Immediate) {
        d.setsEffAddr = true;
        d.effAddr = Plus(start, 1);
    } else if (f.length == 2 && f.index != Index::None) {
        d.setsEffAddr = true;
        d.effAddr = (value + index) & 0xFFFF;
        shown = d.effAddr - index;
    } else if (f.length > 0) {
        d.setsEffAddr = true;
        d.effAddr = value;
    }
    if (f.length > 0) Operand(d.line, f.prefix, shown, f.suffix);
    const int length = 1 + f.length;
    d.next = Plus(start, length);
    // Byte columns 6-7, 9-10, 12-13 (1-based); the columns of missing bytes stay spaces.
    for (int i = 0; i < length; ++i) PutDigits(d.line, 5 + 3 * static_cast<size_t>(i), MemAt(m, Plus(start, i)), 2);
    return d;
}

}  // namespace

std::string DisassembleLine(Machine& m) {
    Decoded d = Decode(m, m.RegPC);
    m.CurOpcode = d.opcode;
    if (d.setsEffAddr) m.EffAddr = d.effAddr;  // Implied and Relative leave EffAddr as it was
    m.RegPC = d.next;
    return std::move(d.line);
}

std::string DisassembleAt(const Machine& m, int32_t pc, int32_t* next) {
    Decoded d = Decode(m, pc);
    if (next) *next = d.next;
    return std::move(d.line);
}

std::string RegistersText(const Machine& m) {
    std::string t = "PC=$0000    SP=$0000\r\nAC=$00 XR=$00 YR=$00\r\n   flags= ";
    PutDigits(t, 4, m.RegPC, 4);
    PutDigits(t, 16, m.RegSP + 256, 4);
    PutDigits(t, 26, m.RegA, 2);
    PutDigits(t, 33, m.RegX, 2);
    PutDigits(t, 40, m.RegY, 2);
    const bool flags[8] = {m.FlagN, m.FlagV, true, m.FlagB, m.FlagD, m.FlagI, m.FlagZ, m.FlagC};
    const char* const upper = "NV-BDIZC";
    const char* const lower = "nv-bdizc";
    for (int i = 0; i < 8; ++i) t += flags[i] ? upper[i] : lower[i];
    return t;
}

}  // namespace lumbra
