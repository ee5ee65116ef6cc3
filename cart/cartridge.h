#pragma once
// The cartridge image: the iNES loader and the mapper-0 layout.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/sha256.h"

namespace lumbra {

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

// What reading an image gave: an iNES image; a file that is read but is not one; a file that cannot be
// opened or read (the Open command then shows kUnreadableRomText).
enum class RomRead { Loaded, NotInes, Unreadable };
inline constexpr const char* kUnreadableRomText = "There is some fault trying to open the ROM";
inline constexpr const char* kUnreadableRomTitle = "Sorry";

// Reads the image at path (the name the Open dialog holds) into cart. A file that is not an iNES image has
// still replaced the header and the data (nothing is laid out in the machine).
RomRead LoadRom(Cartridge& cart, const std::string& path);

// The 16-byte header of the file at path, as LoadRom reads it; nothing when the file cannot be opened or is
// shorter than a header.
std::optional<RomHeader> ReadRomHeader(const std::string& path);

// Why the layout refused an image: the text and the title of the message box the Open command shows.
struct MapperRefusal {
    std::string text;
    std::string title;
    bool operator==(const MapperRefusal&) const = default;
};
// Lays the image into CpuMem and PpuMem, calls ResetCpu and sets RomLoaded. Refuses other page counts than
// one or two (the first failing count is named) and then writes nothing at all.
std::optional<MapperRefusal> SetupMapper0(Cartridge& cart, Machine& m);

}  // namespace lumbra
