// PNG through libpng's simplified interface: it reads every PNG form into 8-bit RGB and writes 8-bit RGB
// from memory, with no callbacks and no setjmp in our code.
#include "video/png_file.h"

#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/file_io.h"
#include "video/bmp_writer.h"

namespace lumbra {

namespace {

// The same limit as the BMP reader: a hostile header cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

bool HasPngName(std::string_view path) {
    if (path.size() < 4) return false;
    const std::string_view ext = path.substr(path.size() - 4);
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(ext[3])) == 'g';
}

std::string EncodePng(const Surface& picture, int width, int height) {
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxSide) || height > static_cast<int>(kMaxSide)) {
        return {};
    }
    std::vector<png_byte> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = picture.Point(x, y);
            rgb[at++] = static_cast<png_byte>((p >> 16) & 0xFF);
            rgb[at++] = static_cast<png_byte>((p >> 8) & 0xFF);
            rgb[at++] = static_cast<png_byte>(p & 0xFF);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // First the size, then the bytes into a buffer of that size.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::string out(size, '\0');
    const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (!ok) return {};
    out.resize(size);
    return out;
}

bool WritePng(const Surface& picture, int width, int height, const char* path) {
    if (path == nullptr) return false;
    const std::string bytes = EncodePng(picture, width, height);
    return !bytes.empty() && ReplaceFile(path, bytes, {.writeIntoSpecialFiles = true});
}

namespace {

// zlib's deflate packs at most about 1032 bytes into one, and the smallest picture data a PNG can hold is one
// bit a pixel plus a filter byte a row: a header asking for more than its file's length can hold is refused
// before anything is allocated.
bool FitsInLength(const png_image& image, uint64_t length) {
    const uint64_t leastData = static_cast<uint64_t>(image.height) * (1 + (static_cast<uint64_t>(image.width) + 7) / 8);
    return leastData <= length * 1032 + 1024;
}

// After a successful begin: checks the size, reads the pixels (from memory or from the file the image was
// begun on) and converts them. Frees the image in every case.
bool FinishPng(png_image& image, uint64_t length, RgbPicture& out, std::string& error) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        error = "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " not taken";
        png_image_free(&image);
        return false;
    }
    if (!FitsInLength(image, length)) {
        error = "PNG file is truncated (its header says " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + " pixels)";
        png_image_free(&image);
        return false;
    }
    // Alpha is dropped without composing (a snapshot has none); the colours are taken as they stand.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = std::string("damaged PNG file (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        out.pixels[i] = (static_cast<uint32_t>(rgb[3 * i]) << 16) | (static_cast<uint32_t>(rgb[3 * i + 1]) << 8) |
                        rgb[3 * i + 2];
    }
    png_image_free(&image);
    return true;
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, RgbPicture& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = "not a PNG file";
        png_image_free(&image);
        return false;
    }
    return FinishPng(image, bytes.size(), out, error);
}

bool ReadPng(const std::string& path, RgbPicture& out, std::string& error) {
    // Read from the file as libpng goes: the header first, checked against the file's length, and no copy
    // of the whole file in memory.
    CFile f = OpenRegularFile(path);
    struct stat st {};
    if (!f || ::fstat(::fileno(f.get()), &st) != 0) {
        error = "cannot read " + path;
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const bool begun = png_image_begin_read_from_stdio(&image, f.get()) != 0;
    if (!begun || !FinishPng(image, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), out, error)) {
        if (!begun) {
            error = std::ferror(f.get()) ? "cannot read " + path : path + ": not a PNG file";
            png_image_free(&image);
        } else {
            error = path + ": " + error;
        }
        return false;
    }
    return true;
}

bool WritePicture(const Surface& picture, int width, int height, const std::string& path) {
    return HasPngName(path) ? WritePng(picture, width, height, path.c_str())
                            : WriteBmp(picture, width, height, path.c_str());
}

bool ReadPicture(const std::string& path, RgbPicture& out, std::string& error) {
    return HasPngName(path) ? ReadPng(path, out, error) : ReadBmp(path, out, error);
}

}  // namespace lumbra
