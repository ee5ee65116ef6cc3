#pragma once
// PNG pictures: snapshots written as PNG and expected pictures read from PNG, both exact (8-bit RGB, no
// loss), through libpng.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "video/bmp_reader.h"
#include "video/surface.h"

namespace lumbra {

// Whether a file name ends in ".png" (any case): such names are written and read as PNG, every other name
// as BMP.
bool HasPngName(std::string_view path);

// The top-left width x height of a picture as an 8-bit RGB PNG (points beyond the picture read as its back
// colour, as in the BMP writer). The whole file replaces the old one at once. False when it cannot.
bool WritePng(const Surface& picture, int width, int height, const char* path);
// The PNG bytes of the same picture; empty when it cannot be encoded.
std::string EncodePng(const Surface& picture, int width, int height);

// Reads any PNG libpng takes (grey, palette, RGB, with alpha, 16-bit) as 0xRRGGBB values; alpha is dropped
// and 16-bit channels keep their high byte. Pictures over 16384 pixels on a side are refused. False with a
// one-line reason otherwise.
bool ReadPng(const std::string& path, RgbPicture& out, std::string& error);
bool DecodePng(const std::vector<uint8_t>& bytes, RgbPicture& out, std::string& error);

// The snapshot writer and the expected-picture reader by file name: PNG for a .png name, BMP otherwise.
bool WritePicture(const Surface& picture, int width, int height, const std::string& path);
bool ReadPicture(const std::string& path, RgbPicture& out, std::string& error);

}  // namespace lumbra
