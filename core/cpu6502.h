#pragma once
// The 6502 interpreter: opcode table, ExecuteCpu, the NMI entry and the program-counter accessors.
#include <array>
#include <cstdint>
#include <string>

#include "core/machine.h"

namespace lumbra {

// The opcode table: 154 defined entries, every other one "---", NotEmulated, 0 cycles. Made from the opcode
// grid when the program is built; constant, and the same for every machine.
const std::array<OpcodeEntry, 256>& OpcodeTable();

// Why an interpreter call ended: its budget ran out, its hook stopped it, or the emulated program reached an
// instruction this interpreter cannot run (a fault: the emulation must end, and the caller shows
// FaultMessage and ends the program). After a fault the registers are stored with RegPC past the opcode
// and CurOpcode holding it; nothing of the instruction ran.
enum class CpuStop : uint8_t { Budget, Hook, NotEmulated, Unknown, AdcDecimal, SbcDecimal, TsbDecimal };
inline bool IsFault(CpuStop s) { return s > CpuStop::Hook; }

struct CpuRun {
    int16_t left;  // budget - CycleCount
    CpuStop stop;
};

// The text of a fault's message box and its title (null: the application's title).
struct CpuFault {
    std::string text;
    const char* title = nullptr;
};
CpuFault FaultMessage(const Machine& m, CpuStop why);

// Runs whole instructions while CycleCount <= budget (each instruction is charged before it runs) and
// returns budget - CycleCount: once anything ran, minus the overshoot of the last instruction. With
// m.IdleSkip set, a wait loop it enters is advanced in one step to where the budget runs out, with the same
// result as running each of its instructions.
CpuRun ExecuteCpu(Machine& m, int16_t budget);

// Called before every instruction by the traced interpreter, with the cycles charged so far in this call.
// Returning false stops the call before that instruction: it is neither run nor counted, and the call
// returns budget - cycles charged so far (zero or more), with the registers stored.
class TraceHook {
public:
    virtual ~TraceHook() = default;
    virtual bool BeforeInstruction(const Machine& m, int cyclesInCall) = 0;
};
// The same interpreter with a hook before every instruction (used by --trace and by breakpoints; the plain
// one pays nothing). It runs every instruction of wait loops too, so the hook sees each of them. Its data
// accesses also go to Machine::DataHook when one is set; during an access Machine holds the registers as
// they were before the instruction (RegPC its address).
CpuRun ExecuteCpuTraced(Machine& m, int16_t budget, TraceHook& hook);

// The same interpreter over a flat 64 KiB memory: every data access reads or writes CpuMem[address] with no
// mirroring, ports, DMA or pad. For published single-instruction test vectors only.
CpuRun ExecuteCpuFlat(Machine& m, int16_t budget);

void EnterNmi(Machine& m);
int32_t GetPC(const Machine& m);
void SetPC(Machine& m, int32_t value);
// Does nothing, unless the "Reset Vector" option is on: then SP -= 3, I set, PC from $FFFC/$FFFD.
void ResetCpu(Machine& m);

// The status byte N V 0 B D I Z C as pushed (bit 5 always 0, bit 4 = FlagB), and its unpacking (bit 5 ignored).
uint8_t StatusByte(const Machine& m);
void SetStatusByte(Machine& m, int value);

// Upper-case hexadecimal without leading zeros of a 32-bit value ("C" for 12, "FFFFFFF0" for -16).
std::string Hex(int32_t value);

}  // namespace lumbra
