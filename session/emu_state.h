#pragma once
// Save states of a running emulator.
//
// Raw states in memory (rewind, run-ahead): fast, uncompressed, for the cartridge open now.
//
//     std::vector<uint8_t> buffer;            // keep it: a reused buffer allocates nothing
//     SaveState(emu, buffer);                 // about 350 KiB (1.5 MiB with a kept display picture)
//     ...
//     if (LoadResult r = LoadState(emu, buffer); !r) { /* refused: nothing changed */ }
//
// Call both between two blocks of the run loop: from a RunObserver's FrameCounted or BlockDone, or while
// no loop runs. A state made inside a loop loads as "go on from this point"; one made while no loop runs
// records where the last loop stood when it left (after Open or Reset: "start afresh"). Loaded inside a
// loop, the innermost loop goes on from the state at its next block; loaded outside, the next entry of
// the loop does. A state holds the machine, the pictures the renderers carry between frames and the
// sequencer, not the settings (display size, double buffer, mask, dirty rectangles, frame skip, cycles per
// line) nor the recording or the debugger; the pad's keys are the state's (set them again after loading
// to keep what is held now). Loading then running N frames gives exactly what the saved run gave in its
// next N frames: RAM, picture memory, pictures, registers, cycle and instruction totals.
//
// Files: SaveStateFile / LoadStateFile wrap the raw state in the file format (state/state_file.h).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "session/emu.h"
#include "state/state_file.h"

namespace lumbra {

void SaveState(const Emu& emu, std::vector<uint8_t>& out);
std::vector<uint8_t> SaveState(const Emu& emu);
// Refused (nothing changed) without an open cartridge or for another one (OtherCartridge), and for bytes
// that are not a whole raw state of a format this program reads.
LoadResult LoadState(Emu& emu, std::span<const uint8_t> state);

// The whole state file for the emulator as it stands now.
std::string SaveStateFile(const Emu& emu);
// Checks a state file's bytes against the open cartridge without applying anything; raw gets the raw
// state. OtherCartridge names the file's cartridge.
LoadResult CheckStateFile(const Emu& emu, std::span<const uint8_t> bytes, std::vector<uint8_t>& raw);

}  // namespace lumbra
