/*
 * Turns the bytes of a BMP file into a picture of 0xRRGGBB values, top row first. ReadBmp gathers
 * the file in memory and hands it to DecodeBmp, which checks signature, header size, dimensions,
 * pixel format and data length before it reads a pixel. The first check that fails sets the error
 * text and returns false, with the output picture untouched.
 */
#include "video/bmp_reader.h"

#include <cstdio>

#include "core/file_io.h"

namespace lumbra {

namespace {

// Low byte first, without a bounds check: the caller makes sure that at + 1 lies inside b.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}

// Pictures larger than this on either side are refused, so a hostile header cannot ask for gigabytes.
constexpr int64_t kMaxSide = 16384;

}  // namespace

bool DecodeBmp(const std::vector<uint8_t>& b, RgbPicture& out, std::string& error) {
    constexpr size_t kFileHeader = 14;
    // These 54 bytes cover every fixed field read below.
    if (b.size() < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t offset = Get32(b, 10);
    const uint32_t infoSize = Get32(b, 14);
    if (infoSize < 40 || kFileHeader + infoSize > b.size()) {
        error = "not a BMP file (unknown header)";
        return false;
    }
    // Read as signed, since a negative height marks top-down rows; in 64 bits even -2147483648 can
    // be negated.
    const int64_t width = static_cast<int32_t>(Get32(b, 18));
    const int64_t rawHeight = static_cast<int32_t>(Get32(b, 22));
    const uint32_t bits = Get16(b, 28);
    const uint32_t compression = Get32(b, 30);
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "BMP size " + std::to_string(width) + "x" + std::to_string(rawHeight) + " not taken";
        return false;
    }
    // 32-bit pictures may say BITFIELDS; only the plain blue-green-red byte order is taken.
    bool plain = compression == 0;
    if (bits == 32 && compression == 3) {
        // The masks sit at byte 54 inside a header of 52 bytes or more, otherwise right behind the
        // header.
        const size_t masks = infoSize >= 52 ? kFileHeader + 40 : kFileHeader + infoSize;
        plain = masks + 12 <= b.size() && Get32(b, masks) == 0x00FF0000u && Get32(b, masks + 4) == 0x0000FF00u &&
                Get32(b, masks + 8) == 0x000000FFu;
    }
    if ((bits != 24 && bits != 32) || !plain) {
        error = "only uncompressed 24-bit and 32-bit BMP files are taken";
        return false;
    }
    const size_t bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
    const size_t rowBytes = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    // The offset is tested first so the subtraction cannot wrap. The last row must be complete
    // too, padding included.
    if (offset > b.size() || (b.size() - offset) / rowBytes < static_cast<size_t>(height)) {
        error = "BMP file is truncated";
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up files store the lowest row first, so with height 240 picture row 0 comes from
        // stored row 239.
        const size_t row = offset + rowBytes * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            const size_t p = row + static_cast<size_t>(x) * bytesPerPixel;
            out.pixels[static_cast<size_t>(y * width + x)] = (b[p + 2] << 16) | (b[p + 1] << 8) | b[p];
        }
    }
    return true;
}

bool ReadBmp(const std::string& path, RgbPicture& out, std::string& error) {
    CFile f = OpenRegularFile(path);
    std::vector<uint8_t> bytes;
    if (f) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
            if (bytes.size() > 4 * kMaxSide * kMaxSide + 1024) break;  // more than any picture taken
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (!f || std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodeBmp(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace lumbra
