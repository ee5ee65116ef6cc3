#include "desktop/debug_views.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/disassembler.h"
#include "core/parse_number.h"
#include "debug/symbols.h"
#include "video/background.h"

namespace lumbra {

namespace {

// The address an operand names: "$XXXX" or "$XX" after the mnemonic, not an immediate "#$XX".
std::optional<int32_t> OperandAddress(const std::string& line) {
    const size_t dollar = line.find('$', 16);
    if (dollar == std::string::npos || (dollar > 0 && line[dollar - 1] == '#')) return std::nullopt;
    size_t end = dollar + 1;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end - dollar - 1 != 2 && end - dollar - 1 != 4) return std::nullopt;
    return ParseNumber<int32_t>(std::string_view(line).substr(dollar + 1, end - dollar - 1), {.base = 16}).value;
}

}  // namespace

std::string DisassemblyAround(const Machine& m, int32_t pc, const Symbols* symbols, int before, int after) {
    // The start: the farthest address back from which whole instructions end exactly at pc, with at most
    // `before` of them.
    int32_t start = pc;
    for (int32_t back = 3 * before; back > 0; --back) {
        int32_t a = pc - back;
        if (a < 0) continue;
        int count = 0;
        while (a < pc && count <= before) {
            DisassembleAt(m, a, &a);
            ++count;
        }
        if (a == pc && count <= before) {
            start = pc - back;
            break;
        }
    }
    std::string out;
    int fromPc = 0;  // lines at pc and after it
    for (int32_t a = start; a <= 0xFFFF && fromPc < after;) {
        if (symbols) {
            if (const std::string* label = symbols->LabelAt(a)) out += *label + ":\n";
        }
        int32_t next = a;
        std::string line = DisassembleAt(m, a, &next);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::string note;
        if (symbols) {
            if (const auto operand = OperandAddress(line)) {
                if (const std::string* name = symbols->NameAt(*operand)) note += "  ; " + *name;
            }
            if (const SourceLine* src = symbols->LineAt(a)) note += "  ; " + src->file + ":" + std::to_string(src->line);
        }
        if (!note.empty()) line.resize(std::max<size_t>(line.size(), 30), ' ');
        out += (a == pc ? "> " : "  ") + line + note + "\n";
        if (a >= pc) ++fromPc;
        if (next <= a) break;
        a = next;
    }
    return out;
}

int MemoryEnd(MemorySpace space) { return space == MemorySpace::Cpu ? 0xFFFF : 0x3FFF; }

std::string MemoryRows(const Machine& m, MemorySpace space) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const Cell* cells = space == MemorySpace::Cpu ? m.CpuMem.data() : m.PpuMem.data();
    const int end = MemoryEnd(space);
    std::string out;
    out.reserve(static_cast<size_t>((end + 1) / 16) * 72);
    for (int row = 0; row <= end; row += 16) {
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(row >> shift) & 15];
        out += ' ';
        std::string ascii;
        for (int i = 0; i < 16; ++i) {
            const int v = cells[row + i] & 0xFF;
            out += ' ';
            out += kHex[v >> 4];
            out += kHex[v & 15];
            ascii += (v >= 0x20 && v < 0x7F) ? static_cast<char>(v) : '.';
        }
        out += "  " + ascii + "\n";
    }
    return out;
}

const Surface& NameTableView::Draw(const Machine& m, const Screens& current) {
    for (size_t i = 0; i < s_->Pat.size(); ++i) s_->Pat[i] = current.Pat[i];
    const PpuState ppu{m.PpuMem, m.SpriteMem, m.PpuCtrl, static_cast<uint8_t>(m.PpuMask | 8)};
    s_->RedrawAll = true;
    DrawBackground(ppu, *s_);
    return s_->Pant[0];
}

}  // namespace lumbra
