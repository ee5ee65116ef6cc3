// The BMP writer: read back by an independent reader (ImageMagick) and byte by byte for the layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "fixtures.h"
#include "picture_fixtures.h"
#include "video/bmp_writer.h"

namespace lumbra {
namespace {

using test::ImageMagickInstalled;
using test::NumberedPicture;
using test::ReadWithImageMagick;
using test::TempDir;

// Reads four bytes, lowest first; the caller makes sure that at + 3 is inside the vector. The top
// byte is cast before its shift because a value of 128 or more would overflow a signed int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The size of the source picture, then the size of the top-left area to be written, which may be
// smaller or larger.
struct SizeCase {
    int pictureW, pictureH, w, h;
};

TEST(WriteBmp, LayoutIs24BitBottomUpWithRowsPaddedToFourBytes) {
    for (const SizeCase& c : {SizeCase{5, 3, 5, 3}, SizeCase{640, 480, 7, 2}, SizeCase{8, 1, 8, 1},
                              SizeCase{4, 4, 6, 5}}) {  // the last is larger than the picture: back colour
        TempDir dir;
        const Surface pic = NumberedPicture(c.pictureW, c.pictureH);
        const std::string path = dir.file("snap.bmp");
        ASSERT_TRUE(WriteBmp(pic, c.w, c.h, path.c_str()));
        const std::vector<uint8_t> b = test::ReadFile(path);
        const size_t row = (3 * c.w + 3) / 4 * 4;
        ASSERT_EQ(b.size(), 54 + row * c.h);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 10), 54u);
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), static_cast<uint32_t>(c.w));
        EXPECT_EQ(Le32(b, 22), static_cast<uint32_t>(c.h));  // positive: bottom-up
        EXPECT_EQ(b[26] | b[27] << 8, 1);
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        EXPECT_EQ(Le32(b, 30), 0u);  // uncompressed
        for (int y = 0; y < c.h; ++y) {
            const size_t line = 54 + row * (c.h - 1 - y);
            for (int x = 0; x < c.w; ++x) {
                const Pixel p = pic.Point(x, y);
                ASSERT_EQ(b[line + 3 * x], p & 0xFF);
                ASSERT_EQ(b[line + 3 * x + 1], (p >> 8) & 0xFF);
                ASSERT_EQ(b[line + 3 * x + 2], (p >> 16) & 0xFF);
            }
            for (size_t k = line + 3 * c.w; k < line + row; ++k) ASSERT_EQ(b[k], 0) << "padding";
        }
    }
}

TEST(WriteBmp, AnIndependentReaderSeesTheSamePixels) {
    if (!ImageMagickInstalled())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/setup-deps installs imagemagick)";
    TempDir dir;
    Surface pic = NumberedPicture(640, 480);
    const std::string path = dir.file("snap.bmp");
    ASSERT_TRUE(WriteBmp(pic, 13, 6, path.c_str()));
    const auto pixels = ReadWithImageMagick(path);
    ASSERT_EQ(pixels.size(), 13u * 6u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(pixels.at({x, y}), pic.Point(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(WriteBmp, FalseWhenItCannotWrite) {
    TempDir dir;
    const Surface pic = NumberedPicture(8, 8);
    std::filesystem::create_directory(dir.path() / "folder.bmp");
    const std::string plain = dir.Write("plain", {1});
    EXPECT_FALSE(WriteBmp(pic, 8, 8, dir.file("folder.bmp").c_str()));           // a directory in the way
    EXPECT_FALSE(WriteBmp(pic, 8, 8, (plain + "/snap.bmp").c_str()));             // a path under a file
    EXPECT_FALSE(WriteBmp(pic, 8, 8, dir.file("no/such/folder.bmp").c_str()));
    EXPECT_FALSE(WriteBmp(pic, 0, 8, dir.file("empty.bmp").c_str()));
    EXPECT_FALSE(WriteBmp(pic, 8, -1, dir.file("empty.bmp").c_str()));
    EXPECT_FALSE(WriteBmp(pic, 8, 8, nullptr));
    if (std::filesystem::exists("/dev/full")) {
        const Surface big = NumberedPicture(640, 480);
        EXPECT_FALSE(WriteBmp(big, 640, 480, "/dev/full"));  // every write fails: no space
    }
}

}  // namespace
}  // namespace lumbra
