#include "core/nes_hardware.h"

namespace lumbra {

namespace {
// SpriteAddr saturates at 255 instead of wrapping to 0. The step is tested before it is narrowed back to
// 16 bits, so an address that port 3 set to 32767 saturates too rather than wrapping negative.
void StepSpriteAddr(Machine& m) {
    const int next = m.SpriteAddr + 1;
    m.SpriteAddr = static_cast<int16_t>(next > 255 ? 255 : next);
}
// Port 7 steps by 32 or 1 (PpuCtrl bit 2) and folds back below $8000.
void StepVramAddr(Machine& m) {
    m.VramAddr += (m.PpuCtrl & 0x04) ? 32 : 1;
    if (m.VramAddr > 0x7FFF) m.VramAddr -= 0x8000;
}
// Port 3 stores any 16-bit value and port 6 builds VramAddr from whole cells, so the indexes are masked to
// the arrays; for the byte values the CPU writes the masks change nothing.
Cell& SpriteCell(Machine& m) { return m.SpriteMem[m.SpriteAddr & 0xFF]; }
Cell& VramCell(Machine& m) { return m.PpuMem[m.VramAddr & 0xFFFF]; }
}  // namespace

Cell PortRead(Machine& m, int port) {
    switch (port) {
        case 2: {
            const Cell status = m.PpuStatus;
            m.PpuStatus &= 0x3F;
            return status;
        }
        case 4: {
            const Cell v = SpriteCell(m);
            StepSpriteAddr(m);
            return v;
        }
        case 7: {
            // The first read after port 6 is a dummy read that does not advance the address.
            if (m.VramReadSkip) {
                m.VramReadSkip = false;
                return 0;
            }
            const Cell v = VramCell(m);
            StepVramAddr(m);
            return v;
        }
        default:
            return 0;
    }
}

void PortWrite(Machine& m, int port, Cell value) {
    switch (port) {
        case 0: m.PpuCtrl = static_cast<uint8_t>(value & 0xFF); break;
        case 1: m.PpuMask = static_cast<uint8_t>(value & 0xFF); break;
        case 3: m.SpriteAddr = value; break;
        case 4:
            SpriteCell(m) = value;
            StepSpriteAddr(m);
            break;
        case 6:
            // A shift register, not a first/second-write toggle.
            m.VramReadSkip = true;
            m.VramAddr = (m.VramAddr & 0xFF) * 256 + value;
            break;
        case 7:
            VramCell(m) = value;
            StepVramAddr(m);
            break;
        default:  // 2 and 5 (scrolling) have no effect
            break;
    }
}

Cell PadRead(Machine& m) {
    const Cell v = ((m.PadShift & 0xFF) & m.PadState) ? 65 : 64;
    m.PadShift *= 2;
    if (m.PadShift > 512) m.PadShift = 512;
    return v;
}

void SpriteDma(Machine& m, Cell value) {
    const int32_t base = static_cast<int32_t>(value) * 256;
    for (int i = 0; i < 256; ++i) m.SpriteMem[i] = m.CpuMem[(base + i) & kDirectMask];
}

}  // namespace lumbra
