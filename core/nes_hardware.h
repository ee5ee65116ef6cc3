#pragma once
// The CPU's data bus: RAM with its mirrors, the eight picture-processor ports, sprite DMA and the pad.
// Opcode fetches, operand bytes, pointers, the stack and vectors do not come here: the interpreter reads
// those cells of CpuMem directly, so they see neither mirroring nor ports.
#include "core/machine.h"

namespace lumbra {

// Copies the 256 cells at value x 256 into SpriteMem (CpuMem directly, so the never-written mirror cells are
// what $08xx-$1Fxx pages give). Does not charge the 513 cycles: the caller does.
void SpriteDma(Machine& m, Cell value);

// Told of each data access (loads, stores, both halves of a read-modify-write) by the hooked interpreter,
// after the access. ppuAddress is the picture-memory cell a data-port access ($2007 and its mirrors) read or
// wrote, and -1 for every other access (the dummy read after port 6 included).
class DataAccessHook {
public:
    virtual ~DataAccessHook() = default;
    virtual void Read(Machine& m, int32_t address, Cell value, int32_t ppuAddress) = 0;
    virtual void Write(Machine& m, int32_t address, Cell value, int32_t ppuAddress) = 0;
};

// Port side of the bus (address AND 7 of $2000-$3FFF) and the pad, inline: the interpreter takes them in
// its own loop, which makes no call.
namespace bus_detail {
// SpriteAddr saturates at 255 instead of wrapping to 0. The step is tested before it is narrowed back to
// 16 bits, so an address that port 3 set to 32767 saturates too rather than wrapping negative.
inline void StepSpriteAddr(Machine& m) {
    const int next = m.SpriteAddr + 1;
    m.SpriteAddr = static_cast<int16_t>(next > 255 ? 255 : next);
}
// Port 7 steps by 32 or 1 (PpuCtrl bit 2) and folds back below $8000.
inline void StepVramAddr(Machine& m) {
    m.VramAddr += (m.PpuCtrl & 0x04) ? 32 : 1;
    if (m.VramAddr > 0x7FFF) m.VramAddr -= 0x8000;
}
// Port 3 stores any 16-bit value and port 6 builds VramAddr from whole cells, so the indexes are masked to
// the arrays; for the byte values the CPU writes the masks change nothing.
inline Cell& SpriteCell(Machine& m) { return m.SpriteMem[m.SpriteAddr & 0xFF]; }
inline Cell& VramCell(Machine& m) { return m.PpuMem[m.VramAddr & 0xFFFF]; }
}  // namespace bus_detail

inline Cell PortRead(Machine& m, int port) {
    using namespace bus_detail;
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

inline void PortWrite(Machine& m, int port, Cell value) {
    using namespace bus_detail;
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

inline Cell PadRead(Machine& m) {
    const Cell v = ((m.PadShift & 0xFF) & m.PadState) ? 65 : 64;
    m.PadShift *= 2;
    if (m.PadShift > 512) m.PadShift = 512;
    return v;
}

// The address ranges are tested from the bottom up; the first that holds the address decides.
inline Cell BusRead(Machine& m, int32_t address) {
    const uint32_t a = static_cast<uint32_t>(address);  // negative addresses become huge and read as 0
    if (a < 0x2000) return m.CpuMem[a & 0x07FF];
    if (a < 0x4000) return PortRead(m, static_cast<int>(a & 7));
    if (a < 0x5000) return a == 0x4016 ? PadRead(m) : Cell{0};
    if (a <= 0xFFFF) return m.CpuMem[a];
    return 0;
}

// The same ranges for a write. `cycles` is the counter that a sprite DMA charges (the interpreter passes its
// own running count).
inline void BusWrite(Machine& m, int32_t address, Cell value, int& cycles) {
    const uint32_t a = static_cast<uint32_t>(address);
    if (a < 0x2000) {
        m.CpuMem[a & 0x07FF] = value;
    } else if (a < 0x4000) {
        PortWrite(m, static_cast<int>(a & 7), value);
    } else if (a == 0x4014) {
        SpriteDma(m, value);
        cycles += 513;
    } else if (a == 0x4016) {
        m.PadShift = 1;
    } else if (a >= 0x6000 && a < 0x8000 && m.PrgRam) {
        m.CpuMem[a] = static_cast<Cell>(value & 0xFF);
    }
    // $4000-$4013, $4015, $4017 (sound and the second pad), $4018 up (but RAM at $6000-$7FFF when PrgRam is
    // on) and anything outside: ignored.
}

}  // namespace lumbra
