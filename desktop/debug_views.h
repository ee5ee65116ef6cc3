#pragma once
// What the debug tools window shows, without a window: memory as hex rows with ASCII, and the name table as
// the background renderer draws it.
#include <memory>
#include <string>

#include "core/machine.h"
#include "video/screens.h"

namespace lumbra {

enum class MemorySpace { Cpu, Ppu };

// The highest address shown for each space: $FFFF for CpuMem, $3FFF for PpuMem.
int MemoryEnd(MemorySpace space);

// Rows of 16 cells from $0000 to the end of the space: "C000  78 D8 A2 FF ...  x......." (the low byte of
// each cell; characters outside printable ASCII shown as '.'). Rows end in '\n', the last one too.
std::string MemoryRows(const Machine& m, MemorySpace space);

class Symbols;

// The instructions around pc, one a line ending in '\n': up to `before` instructions ahead of it (decoded
// from the farthest start within 3 x before bytes whose instructions land exactly on pc) and `after` from it.
// A line is "> " at pc and "  " elsewhere, then the disassembler's line; an operand address with a name adds
// "  ; name", a source line from a debug file "  ; file.s:12". A label gets a line "name:" of its own.
std::string DisassemblyAround(const Machine& m, int32_t pc, const Symbols* symbols, int before, int after);

// The name table that PpuCtrl selects, drawn afresh without sprites into a picture of its own (256 x 240 at
// its top left): the background renderer over the machine's picture memory and copies of the tile pictures
// the emulator holds now, with the background switched on for it, so the table shows while the cartridge
// keeps its background off.
class NameTableView {
public:
    NameTableView() : s_(std::make_unique<Screens>()) {}
    const Surface& Draw(const Machine& m, const Screens& current);

private:
    std::unique_ptr<Screens> s_;
};

}  // namespace lumbra
