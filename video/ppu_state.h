#pragma once
// What the renderers read of the machine: picture memory, sprite memory and the two picture ports that
// choose what is drawn. Views of the machine's own storage (nothing is copied), so a view can draw another
// choice of ports over the same memories.
#include <array>
#include <cstdint>

#include "core/machine.h"

namespace lumbra {

struct PpuState {
    const std::array<Cell, kPpuMemCells>& PpuMem;
    const std::array<Cell, 256>& SpriteMem;
    uint8_t PpuCtrl;
    uint8_t PpuMask;
};

inline PpuState PpuStateOf(const Machine& m) { return {m.PpuMem, m.SpriteMem, m.PpuCtrl, m.PpuMask}; }

}  // namespace lumbra
