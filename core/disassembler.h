#pragma once
// The debugger's one-line disassembler and the register text.
#include <cstdint>
#include <string>

#include "core/machine.h"

namespace lumbra {

// The line for the instruction at RegPC; moves RegPC past it and sets CurOpcode and EffAddr.
std::string DisassembleLine(Machine& m);
// The same line for the instruction at pc without touching the machine; *next receives the address after it.
std::string DisassembleAt(const Machine& m, int32_t pc, int32_t* next = nullptr);
// "PC=$xxxx    SP=$01xx" CR LF "AC=$xx XR=$xx YR=$xx" CR LF "   flags= NV-BDIZC".
std::string RegistersText(const Machine& m);

}  // namespace lumbra
