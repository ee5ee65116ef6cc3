#pragma once
// State files: a raw state (state_codec.h) compressed with zstd, behind a header that says what it is,
// which program wrote it, which cartridge it belongs to, when and at which frame it was made, with a small
// picture of the screen for the slot menu, and a SHA-256 checksum over all of it.
//
//   "L32STATE", u16 format version, u16 0,
//   u8 length + the program's version, u8 length + the cartridge's file name, 32 bytes: its SHA-256,
//   i64 frames counted, i64 time saved (seconds since 1970, UTC),
//   u16 picture width, u16 height, u32 length + the picture (zstd of 3 bytes R G B a pixel, row by row),
//   u32 raw state length, u32 length + the raw state (zstd),
//   32 bytes: SHA-256 of everything before them.
// All numbers little-endian. Format 1 is the only one so far; this program reads formats 1 to
// kStateFileVersion.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "state/state_codec.h"
#include "video/surface.h"

namespace lumbra {

inline constexpr uint16_t kStateFileVersion = 1;
// The slot menu's picture of the screen: the 256 x 240 picture at a quarter of its size.
inline constexpr int kThumbWidth = 64, kThumbHeight = 60;

struct StateFileInfo {
    int formatVersion = kStateFileVersion;
    std::string programVersion;
    std::string cartridgeName;
    Sha256Digest cartridge{};
    int64_t frames = 0;
    int64_t savedAt = 0;
    int thumbWidth = 0, thumbHeight = 0;
    std::vector<Pixel> thumbnail;  // thumbWidth x thumbHeight, 0xFFRRGGBB
};

// "0.17.0 (git 1a2b3c4d5e)": what a file records as the program that wrote it.
std::string StateProgramVersion();

// The whole file for a raw state (an empty programVersion records this program's); the picture is made from the drawing picture (its top-left 256 x 240).
std::string EncodeStateFile(const StateFileInfo& info, const Surface& drawing, std::span<const uint8_t> raw);

// Checks a file's bytes and reads its header (and picture); with raw, also the decompressed raw state.
// Refusals: NotAState, NewerFormat (formatVersion set), Damaged (truncated, checksum, a length that does
// not add up, a raw state that does not decompress).
LoadResult DecodeStateFile(std::span<const uint8_t> bytes, StateFileInfo& info, std::vector<uint8_t>* raw);

// Reads a file (at most 64 MiB, never waiting on a FIFO or device); nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// The one-line text of a refusal: "FILE is not a state file." and so on. current: the name of the
// cartridge open now, for OtherCartridge.
std::string RefusalText(const std::string& path, const LoadResult& r, const std::string& current);

// The zstd compression of a byte string and its inverse (false when the bytes are not one zstd frame of
// exactly `size` bytes).
std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, int level = 3);
bool Decompress(std::span<const uint8_t> bytes, size_t size, std::vector<uint8_t>& out);

}  // namespace lumbra
