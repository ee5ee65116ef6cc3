#include "core/nes_hardware.h"

namespace lumbra {

void SpriteDma(Machine& m, Cell value) {
    const int32_t base = static_cast<int32_t>(value) * 256;
    for (int i = 0; i < 256; ++i) m.SpriteMem[i] = m.CpuMem[(base + i) & kDirectMask];
}

}  // namespace lumbra
