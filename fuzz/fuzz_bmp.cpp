// libFuzzer target for the readers of expected pictures: arbitrary bytes, decoded from memory (DecodeBmp,
// DecodePng) and read from a file (ReadBmp, which reads the headers first and the rows one by one; ReadPng,
// which reads as libpng goes).
//
// Checks (abort on failure):
// - a decoded BMP's width and height are the header's (the height without its sign), its pixel count is
//   width x height, and the file is long enough for the rows the header describes; a decoded PNG's pixel
//   count is its width x height;
// - each file reader gives the same picture, or fails too, as its decoder does from the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/c_file.h"
#include "temp_dir.h"
#include "video/bmp_reader.h"
#include "video/png_file.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_bmp: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    lumbra::RgbPicture decoded;
    std::string error;
    const bool ok = lumbra::DecodeBmp(bytes, decoded, error);
    if (ok) {
        const int64_t width = static_cast<int32_t>(Get32(bytes, 18));
        const int64_t rawHeight = static_cast<int32_t>(Get32(bytes, 22));
        const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
        const uint32_t bits = bytes[28] | (bytes[29] << 8);
        if (decoded.width != width || decoded.height != height) Fail("size differs from the header");
        if (decoded.pixels.size() != static_cast<size_t>(width * height)) Fail("pixel count differs from the size");
        const uint64_t rowBytes = (static_cast<uint64_t>(width) * (bits / 8) + 3) & ~uint64_t{3};
        if (Get32(bytes, 10) + rowBytes * static_cast<uint64_t>(height) > size) Fail("rows beyond the file's end");
    } else if (error.empty()) {
        Fail("refused without a reason");
    }

    // One fresh folder under $TMPDIR for the whole run, removed at exit.
    static const lumbra::test::TempDir folder("lumbra32-fuzz-bmp");
    static const std::string path = folder.file("input.bmp");
    {
        lumbra::CFile f(path.c_str(), "wb");
        if (!f || std::fwrite(data, 1, size, f.get()) != size || !f.Close()) return 0;
    }
    lumbra::RgbPicture read;
    const bool readOk = lumbra::ReadBmp(path, read, error);
    if (readOk != ok) Fail("the BMP file reader and the decoder disagree on whether the picture is taken");
    if (ok && (read.width != decoded.width || read.height != decoded.height || read.pixels != decoded.pixels))
        Fail("the BMP file reader and the decoder give different pictures");

    lumbra::RgbPicture png, pngRead;
    const bool pngOk = lumbra::DecodePng(bytes, png, error);
    if (pngOk && png.pixels.size() != static_cast<size_t>(png.width) * static_cast<size_t>(png.height))
        Fail("a PNG's pixel count differs from its size");
    const bool pngReadOk = lumbra::ReadPng(path, pngRead, error);
    std::remove(path.c_str());
    if (pngReadOk != pngOk) Fail("the PNG file reader and the decoder disagree on whether the picture is taken");
    if (pngOk && (pngRead.width != png.width || pngRead.height != png.height || pngRead.pixels != png.pixels))
        Fail("the PNG file reader and the decoder give different pictures");
    return 0;
}
