// PNG snapshots and expected pictures: written and read back exactly, read back by an independent reader
// (ImageMagick) too, and refused with a reason when the file is no PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "picture_fixtures.h"
#include "video/png_file.h"

namespace lumbra {
namespace {

using test::ImageMagickInstalled;
using test::NumberedPicture;
using test::ReadWithImageMagick;
using test::TempDir;

TEST(PngFile, WrittenAndReadBackExactlyWithTheBackColourBeyondThePicture) {
    struct Case {
        int pictureW, pictureH, w, h;
    };
    for (const Case& c : {Case{256, 240, 256, 240}, Case{5, 3, 5, 3}, Case{4, 4, 6, 5}, Case{1, 1, 1, 1}}) {
        TempDir dir;
        const Surface pic = NumberedPicture(c.pictureW, c.pictureH);
        const std::string path = dir.file("shot.png");
        ASSERT_TRUE(WritePicture(pic, c.w, c.h, path));
        RgbPicture back;
        std::string error;
        ASSERT_TRUE(ReadPicture(path, back, error)) << error;
        ASSERT_EQ(back.width, c.w);
        ASSERT_EQ(back.height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(back.at(x, y), pic.Point(x, y) & 0xFFFFFFu) << x << "," << y;
    }
}

TEST(PngFile, AnIndependentReaderSeesTheSamePixels) {
    if (!ImageMagickInstalled())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/setup-deps installs imagemagick)";
    TempDir dir;
    const Surface pic = NumberedPicture(3, 2);
    ASSERT_TRUE(WritePng(pic, 3, 2, dir.file("a.png").c_str()));
    const auto pixels = ReadWithImageMagick(dir.file("a.png"));
    ASSERT_EQ(pixels.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixels.at({x, y}), pic.Point(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST(PngFile, NamesEndingInPngInAnyCaseArePng) {
    EXPECT_TRUE(HasPngName("a.png"));
    EXPECT_TRUE(HasPngName("dir.x/B.PNG"));
    EXPECT_FALSE(HasPngName("a.bmp"));
    EXPECT_FALSE(HasPngName("png"));
    EXPECT_FALSE(HasPngName("a.pngx"));
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The PNG with its header's width and height changed (and the header's checksum made right again).
std::string WithSize(std::string png, uint32_t width, uint32_t height) {
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put32(16, width);  // the IHDR chunk's data starts after the 8-byte signature, its length and its type
    put32(20, height);
    put32(29, Crc32(png.substr(12, 17)));
    return png;
}

TEST(PngFile, FilesThatAreNoPngAreRefusedWithAReason) {
    TempDir dir;
    const Surface pic = NumberedPicture(8, 8);
    const std::string bytes = EncodePng(pic, 8, 8);
    ASSERT_FALSE(bytes.empty());
    struct Case {
        std::string content, reason;
    };
    const Case cases[] = {
        {"", "not a PNG file"},
        {"BM not a png at all", "not a PNG file"},
        // Header and size intact, the image data cut short.
        {bytes.substr(0, bytes.size() / 2), "damaged PNG file"},
        // A header of the largest size taken over a file of a few bytes: refused before any allocation.
        {WithSize(bytes, 16384, 16384), "PNG file is truncated (its header says 16384x16384 pixels)"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.WriteText("bad.png", c.content);
        RgbPicture out;
        std::string error;
        EXPECT_FALSE(ReadPicture(path, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        // The reader from memory says the same.
        std::string decodeError;
        EXPECT_FALSE(DecodePng(std::vector<uint8_t>(c.content.begin(), c.content.end()), out, decodeError));
        EXPECT_NE(decodeError.find(c.reason), std::string::npos) << decodeError;
    }
    RgbPicture out;
    std::string error;
    EXPECT_FALSE(ReadPng(dir.file("missing.png"), out, error));
    EXPECT_EQ(error, "cannot read " + dir.file("missing.png"));
    EXPECT_FALSE(WritePng(pic, 0, 8, dir.file("empty.png").c_str()));
    EXPECT_FALSE(WritePng(pic, 8, 8, dir.file("no/such/folder.png").c_str()));
}

}  // namespace
}  // namespace lumbra
