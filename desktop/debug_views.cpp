#include "desktop/debug_views.h"

#include "video/background.h"

namespace lumbra {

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
    m_->PpuMem = m.PpuMem;
    m_->PpuCtrl = m.PpuCtrl;
    m_->PpuMask = static_cast<uint8_t>(m.PpuMask | 8);
    s_->RedrawAll = true;
    DrawBackground(*m_, *s_);
    return s_->Pant[0];
}

}  // namespace lumbra
