// PNG snapshots through the program: the same picture as the BMP of the same run, and an expected PNG
// that passes on the run's own picture and names a changed pixel.
#include <gtest/gtest.h>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"
#include "video/png_file.h"

namespace lumbra::test {
namespace {

TEST(PngSnapshot, TheProgramWritesAndChecksPngPicturesExactly) {
    LUMBRA_NEEDS_DEMO();
    TempDir dir;
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"--headless", LUMBRA_DEMO_ROM, "--home", dir.path().string(), "--frames", "12"};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram(Lumbra32(), args);
    };
    const std::string png = dir.file("shot.PNG"), bmp = dir.file("shot.bmp");
    auto r = run({"--snapshot", png});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"--snapshot", bmp});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    RgbPicture fromPng, fromBmp;
    std::string error;
    ASSERT_TRUE(ReadPicture(png, fromPng, error)) << error;
    ASSERT_TRUE(ReadPicture(bmp, fromBmp, error)) << error;
    EXPECT_EQ(fromPng.width, 256);
    EXPECT_EQ(fromPng.pixels, fromBmp.pixels);

    r = run({"--expect-snapshot", png});
    EXPECT_EQ(r.status, 0) << r.err;
    // One pixel changed: written back as PNG through the same writer.
    Surface changed(fromPng.width, fromPng.height, 0xFF000000u);
    for (int y = 0; y < fromPng.height; ++y)
        for (int x = 0; x < fromPng.width; ++x) changed.SetPoint(x, y, 0xFF000000u | fromPng.at(x, y));
    changed.SetPoint(40, 17, 0xFF000000u | (fromPng.at(40, 17) ^ 0x808080u));
    const std::string other = dir.file("other.png");
    ASSERT_TRUE(WritePng(changed, changed.width(), changed.height(), other.c_str()));
    r = run({"--expect-snapshot", other});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("snapshot differs: 1 pixel, first at (40,17)"), std::string::npos) << r.err;
    // A file named .png that is no PNG is bad usage, as an unreadable BMP is.
    r = run({"--expect-snapshot", dir.WriteText("text.png", "not a picture")});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("text.png: not a PNG file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lumbra::test
