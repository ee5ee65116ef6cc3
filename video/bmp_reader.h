#pragma once
// Reads BMP pictures back: the expected pictures of self-checking runs.
#include <cstdint>
#include <string>
#include <vector>

namespace lumbra {

// A picture as 0xRRGGBB values, the top row first.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Reads an uncompressed 24-bit or 32-bit BMP (bottom-up or top-down rows; 32-bit also with the usual
// BITFIELDS masks). False with a one-line reason for a file that cannot be read or a form it does not take.
bool ReadBmp(const std::string& path, RgbPicture& out, std::string& error);

// The same, from the bytes of a file.
bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbPicture& out, std::string& error);

}  // namespace lumbra
