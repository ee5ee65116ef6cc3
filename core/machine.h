#pragma once
// The emulated machine as one object: the hardware state of the console (CPU address space, picture
// processor memory and ports, sprite memory, the first pad) and the 6502's registers and flags.
// Every test makes a fresh one; nothing here is global.
#include <array>
#include <cstdint>

namespace lumbra {

class DataAccessHook;

// Every byte of the emulated machine lives in a 16-bit signed cell. The CPU only ever stores 0..255, but
// the bus stores whatever 16-bit value it is given, so every place that uses a cell as an index masks it.
using Cell = int16_t;

// Addressing-mode codes of the opcode table.
enum Mode : int16_t {
    AbsoluteX = 1,
    Immediate = 2,
    Relative = 3,
    AbsoluteY = 4,
    Absolute = 5,
    ZeroPage = 6,
    ZeroPageX = 7,
    ZeroPageY = 8,
    Implied = 9,
    IndexedIndirect = 10,
    IndirectIndexed = 11,
    Indirect = 12,
    NotEmulated = 13,
};

struct OpcodeEntry {
    char Mnemonic[4] = {'-', '-', '-', '\0'};  // three characters and a terminator
    int16_t Mode = NotEmulated;
    int16_t Cycles = 0;
};

// The CPU address space has 65,537 cells ($0000-$10000; the last is never written and reads 0).
// Fetches, pointer reads and the disassembler index it with (address AND $1FFFF), so the storage runs on to
// $1FFFF with cells that nothing ever writes: whatever RegPC holds, an instruction outside the address space
// reads zero bytes (a BRK) and no access leaves the array. Two more never-written cells follow, for the
// interpreter, which reads an instruction's operand bytes as the cells after its opcode's.
inline constexpr int kCpuMemCells = 65537;
inline constexpr int kCpuMemStorage = 0x20000 + 2;
inline constexpr int32_t kDirectMask = 0x1FFFF;
inline constexpr int kPpuMemCells = 65537;

// Whether the interpreter may advance wait loops in one step (see cpu6502.cpp): true unless the environment
// variable LUMBRA_NO_IDLE_SKIP is "1" when the first Machine is made. The results are the same either way.
bool IdleSkipDefault();

struct Machine {
    // --- CPU address space and cycle counter (CPU6502) ---
    std::array<Cell, kCpuMemStorage> CpuMem{};
    int16_t CycleCount = 0;  // cycles charged in the current (or last) interpreter call

    // --- picture processor, sprites and pad (NES_Hardware) ---
    std::array<Cell, kPpuMemCells> PpuMem{};
    std::array<Cell, 256> SpriteMem{};
    uint8_t PpuCtrl = 0;
    uint8_t PpuMask = 0;
    uint8_t PpuStatus = 0;
    int16_t SpriteAddr = 0;
    int32_t VramAddr = 0;
    bool VramReadSkip = false;
    uint8_t PadState = 0;
    int32_t PadShift = 0;

    // --- 6502 registers and flags (all zero at start; nothing resets them) ---
    int16_t RegA = 0, RegX = 0, RegY = 0, RegSP = 0;
    int32_t RegPC = 0;
    bool FlagN = false, FlagV = false, FlagB = false, FlagD = false, FlagI = false, FlagZ = false, FlagC = false;
    int16_t CurOpcode = 0;
    int32_t EffAddr = 0;
    int16_t OpValue = 0;

    // "Reset Vector" option: when set, ResetCpu performs the chip's reset instead of nothing.
    bool ResetUsesVector = false;
    // 8 KiB of RAM at $6000-$7FFF for test programs that report there (--prg-ram). Off: writes there are
    // dropped like every other write to cartridge space.
    bool PrgRam = false;
    // Sees every data access of the hooked interpreter (watchpoints, test-program ports); the plain
    // interpreter never looks at it.
    DataAccessHook* DataHook = nullptr;

    // Totals over every interpreter call, for traces and benchmarks (not part of the emulated machine).
    uint64_t TotalCycles = 0;
    uint64_t TotalInstructions = 0;

    // Wait loops advanced in one step (the same registers, cells, cycles and instruction counts as one
    // instruction at a time); false runs every instruction.
    bool IdleSkip = IdleSkipDefault();
};

}  // namespace lumbra
