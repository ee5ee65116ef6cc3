// Writes a picture as a 24-bit uncompressed BMP: the two headers, then the rows bottom-up, each in
// blue-green-red order and padded to a multiple of 4 bytes.
#include <string>

#include "core/file_io.h"
#include "video/bmp_writer.h"

namespace lumbra {

namespace {

void Put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

bool WriteBmp(const Surface& picture, int width, int height, const char* path) {
    // An empty picture is no BMP; a size beyond 32-bit file offsets cannot be written.
    if (path == nullptr || width <= 0 || height <= 0) return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    const uint64_t dataBytes = rowBytes * static_cast<uint64_t>(height);
    constexpr uint32_t kHeaders = 14 + 40;
    if (dataBytes + kHeaders > 0xFFFFFFFFu) return false;

    unsigned char h[kHeaders] = {'B', 'M'};
    Put32(h + 2, static_cast<uint32_t>(dataBytes + kHeaders));  // file size
    Put32(h + 10, kHeaders);                                   // offset of the pixel rows
    Put32(h + 14, 40);                                         // info header size
    Put32(h + 18, static_cast<uint32_t>(width));
    Put32(h + 22, static_cast<uint32_t>(height));  // positive: bottom-up
    Put16(h + 26, 1);                              // planes
    Put16(h + 28, 24);                             // bits per pixel
    Put32(h + 34, static_cast<uint32_t>(dataBytes));
    Put32(h + 38, 2835);  // 72 dots per inch, both ways
    Put32(h + 42, 2835);

    // The whole file is built first and then replaces the old one at once, so a failure leaves no part.
    std::string bytes(reinterpret_cast<const char*>(h), sizeof h);
    bytes.reserve(static_cast<size_t>(kHeaders + dataBytes));
    // Points beyond the picture's own size read as its back colour, like the points of a picture box
    // larger than what was drawn on it.
    std::string line(static_cast<size_t>(rowBytes), '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = picture.Point(x, y);
            line[3 * static_cast<size_t>(x)] = static_cast<char>(p & 0xFF);            // blue
            line[3 * static_cast<size_t>(x) + 1] = static_cast<char>((p >> 8) & 0xFF);   // green
            line[3 * static_cast<size_t>(x) + 2] = static_cast<char>((p >> 16) & 0xFF);  // red
        }
        bytes += line;
    }
    return ReplaceFile(path, bytes, {.writeIntoSpecialFiles = true});
}

}  // namespace lumbra
