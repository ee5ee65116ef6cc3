#pragma once
// The cartridge image: the iNES loader and the mapper-0 layout.
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/sha256.h"

namespace lumbra {

class Toolkit;

struct RomHeader {
    char Signature[3] = {};
    uint8_t Marker = 0;
    uint8_t PrgPages = 0;
    uint8_t ChrPages = 0;
    uint8_t Flags6 = 0;
    uint8_t Flags7 = 0;
    char Reserved[8] = {};
};

struct Cartridge {
    RomHeader Header;
    int32_t RomSize = 0;
    std::vector<uint8_t> RomData;
    // SHA-256 of the image as read: the 16 header bytes, then the RomSize bytes of page data (a file
    // shorter than its header says counts with the zeros it was given). Save states name their cartridge
    // by it; for a file with nothing after its pages it is the file's own SHA-256.
    Sha256Digest ImageHash{};
    // A cartridge is laid out in memory (set by SetupMapper0, never cleared).
    bool RomLoaded = false;
};

// Reads the image at path (the name the Open dialog holds). False, after the "Sorry" message, when the file
// cannot be opened or read; false without a message when it is not an iNES image.
bool LoadRom(Cartridge& cart, const std::string& path, Toolkit& tk);
// Lays the image into CpuMem and PpuMem, calls ResetCpu, sets RomLoaded and reports to the main window's
// menus (Start enabled; Pause disabled and unticked; Reset disabled). Refuses other page counts.
void SetupMapper0(Cartridge& cart, Machine& m, Toolkit& tk);

}  // namespace lumbra
