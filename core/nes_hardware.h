#pragma once
// The CPU's data bus: RAM with its mirrors, the eight picture-processor ports, sprite DMA and the pad.
// Opcode fetches, operand bytes, pointers, the stack and vectors do not come here: the interpreter reads
// those cells of CpuMem directly, so they see neither mirroring nor ports.
#include "core/machine.h"

namespace lumbra {

// Port side of the bus (address AND 7 of $2000-$3FFF), kept out of line: the hot path is RAM and ROM.
Cell PortRead(Machine& m, int port);
void PortWrite(Machine& m, int port, Cell value);
Cell PadRead(Machine& m);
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
