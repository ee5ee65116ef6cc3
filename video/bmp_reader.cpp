#include "video/bmp_reader.h"

#include <sys/stat.h>

#include <algorithm>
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
// The headers and the colour masks lie in the first bytes: 14 + 40 + 12 at most for the forms taken.
constexpr size_t kHeaderBytes = 128;

// Where the pixels of a BMP file are, as its headers say.
struct BmpLayout {
    int width = 0, height = 0;
    bool topDown = false;
    size_t bytesPerPixel = 0, rowBytes = 0;
    uint64_t offset = 0;
};

// Reads the headers from head (the file's first bytes, at least kHeaderBytes of them when the file is that
// long) and checks them against the file's whole length before anything is allocated: a file shorter than
// its pixels is refused.
bool ParseLayout(const std::vector<uint8_t>& head, uint64_t length, BmpLayout& l, std::string& error) {
    constexpr size_t kFileHeader = 14;
    if (head.size() < kFileHeader + 40 || head[0] != 'B' || head[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t offset = Get32(head, 10);
    const uint32_t infoSize = Get32(head, 14);
    if (infoSize < 40 || kFileHeader + infoSize > length) {
        error = "not a BMP file (unknown header)";
        return false;
    }
    const int64_t width = static_cast<int32_t>(Get32(head, 18));
    const int64_t rawHeight = static_cast<int32_t>(Get32(head, 22));
    const uint32_t bits = Get16(head, 28);
    const uint32_t compression = Get32(head, 30);
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "BMP size " + std::to_string(width) + "x" + std::to_string(rawHeight) + " not taken";
        return false;
    }
    // 32-bit pictures may say BITFIELDS; only the plain blue-green-red byte order is taken.
    bool plain = compression == 0;
    if (bits == 32 && compression == 3) {
        const size_t masks = infoSize >= 52 ? kFileHeader + 40 : kFileHeader + infoSize;
        plain = masks + 12 <= head.size() && Get32(head, masks) == 0x00FF0000u &&
                Get32(head, masks + 4) == 0x0000FF00u && Get32(head, masks + 8) == 0x000000FFu;
    }
    if ((bits != 24 && bits != 32) || !plain) {
        error = "only uncompressed 24-bit and 32-bit BMP files are taken";
        return false;
    }
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);
    l.topDown = topDown;
    l.bytesPerPixel = bits / 8;
    l.rowBytes = (static_cast<size_t>(width) * l.bytesPerPixel + 3) & ~size_t{3};
    l.offset = offset;
    if (offset > length || (length - offset) / l.rowBytes < static_cast<uint64_t>(height)) {
        error = "BMP file is truncated (its header says " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels)";
        return false;
    }
    return true;
}

// Row y of the picture (top row 0) from the file's row bytes.
void PutRow(const BmpLayout& l, int y, const uint8_t* row, RgbPicture& out) {
    uint32_t* to = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(l.width);
    for (int x = 0; x < l.width; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * l.bytesPerPixel;
        to[x] = (p[2] << 16) | (p[1] << 8) | p[0];
    }
}

// The picture's row that the file's n-th row of pixels holds.
int RowAt(const BmpLayout& l, int n) { return l.topDown ? n : l.height - 1 - n; }

void Allocate(const BmpLayout& l, RgbPicture& out) {
    out.width = l.width;
    out.height = l.height;
    out.pixels.assign(static_cast<size_t>(l.width) * static_cast<size_t>(l.height), 0);
}

}  // namespace

bool DecodeBmp(const std::vector<uint8_t>& b, RgbPicture& out, std::string& error) {
    BmpLayout l;
    if (!ParseLayout(b, b.size(), l, error)) return false;
    Allocate(l, out);
    for (int n = 0; n < l.height; ++n) PutRow(l, RowAt(l, n), b.data() + l.offset + l.rowBytes * n, out);
    return true;
}

bool ReadBmp(const std::string& path, RgbPicture& out, std::string& error) {
    // The headers first; the pixels are read row by row only after the file's length has been found to
    // hold them, so a header asking for more than the file has allocates nothing.
    CFile f = OpenRegularFile(path);
    struct stat st {};
    std::vector<uint8_t> head(kHeaderBytes);
    bool ok = f && ::fstat(::fileno(f.get()), &st) == 0;
    if (ok) head.resize(std::fread(head.data(), 1, head.size(), f.get()));
    if (!ok || std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    BmpLayout l;
    if (!ParseLayout(head, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), l, error)) {
        error = path + ": " + error;
        return false;
    }
    Allocate(l, out);
    std::vector<uint8_t> row(l.rowBytes);
    ok = std::fseek(f.get(), static_cast<long>(l.offset), SEEK_SET) == 0;
    for (int n = 0; ok && n < l.height; ++n) {
        ok = std::fread(row.data(), 1, row.size(), f.get()) == row.size();
        if (ok) PutRow(l, RowAt(l, n), row.data(), out);
    }
    if (!ok) {
        // Shorter than it was a moment ago, or a read error.
        error = "cannot read " + path;
        out = RgbPicture{};
        return false;
    }
    return true;
}

}  // namespace lumbra
