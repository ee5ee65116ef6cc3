// Self-checking runs: BMP files read back, and the picture, RAM and trace comparisons.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "automation/command_line.h"
#include "automation/expectations.h"
#include "recording_toolkit.h"
#include "video/bmp_writer.h"

namespace lumbra::test {
namespace {

// A BMP of w x h (negative h: top-down) with the given bits, compression and pixel bytes, rows padded.
std::vector<uint8_t> Bmp(int w, int h, int bits, int compression, const std::vector<uint32_t>& rgbTopFirst,
                         std::vector<uint32_t> masks = {}) {
    // A negative height only marks the row order; the number of rows is its absolute value.
    const int rows = h < 0 ? -h : h;
    const size_t bpp = static_cast<size_t>(bits / 8);
    // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 3 bytes are 9 bytes, stored as 12.
    const size_t rowBytes = (static_cast<size_t>(w) * bpp + 3) & ~size_t{3};
    // The file header takes 14 bytes and the info header 40. Colour masks follow them and push the
    // pixels back, to offset 66 for three masks.
    const size_t offset = 54 + masks.size() * 4;
    std::vector<uint8_t> b(offset + rowBytes * static_cast<size_t>(rows), 0);
    // BMP numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, static_cast<uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // The cast keeps the two's complement bits, so -2 is stored as FE FF FF FF and reads back as a
    // negative height.
    put32(22, static_cast<uint32_t>(h));
    // Planes and bits per pixel are 16-bit fields, but their values fit the low byte and the high
    // byte is already zero.
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    put32(30, static_cast<uint32_t>(compression));
    for (size_t i = 0; i < masks.size(); ++i) put32(54 + 4 * i, masks[i]);
    for (int y = 0; y < rows; ++y) {
        // In a bottom-up file the top row comes last: with 2 rows, y = 0 goes to file row 1 and y
        // = 1 to file row 0.
        const size_t row = offset + rowBytes * static_cast<size_t>(h < 0 ? y : rows - 1 - y);
        for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + x;
            // A short or empty pixel list leaves the remaining pixels zero, which is enough for
            // the cases that only test the header.
            if (i >= rgbTopFirst.size()) break;
            const uint32_t v = rgbTopFirst[i];
            // Blue, green, red; the fourth byte of a 32-bit pixel stays zero. These three writes
            // need at least 24 bits per pixel, so 8-bit and 16-bit pictures have to be built with
            // an empty list.
            b[row + bpp * x] = static_cast<uint8_t>(v);
            b[row + bpp * x + 1] = static_cast<uint8_t>(v >> 8);
            b[row + bpp * x + 2] = static_cast<uint8_t>(v >> 16);
        }
    }
    return b;
}

TEST(BmpReader, TakesUncompressed24And32BitPictures) {
    // Six different colours with different channels, so a flipped picture or swapped red and blue
    // cannot pass. The width of 3 also gives the 24-bit rows padding that the reader has to skip.
    const std::vector<uint32_t> px = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"24-bit bottom-up", Bmp(3, 2, 24, 0, px)},
        {"24-bit top-down", Bmp(3, -2, 24, 0, px)},
        {"32-bit bottom-up", Bmp(3, 2, 32, 0, px)},
        {"32-bit bitfields", Bmp(3, 2, 32, 3, px, {0x00FF0000, 0x0000FF00, 0x000000FF})},
    };
    for (const auto& c : cases) {
        RgbPicture pic;
        std::string error;
        ASSERT_TRUE(DecodeBmp(c.file, pic, error)) << c.what << ": " << error;
        EXPECT_EQ(pic.width, 3) << c.what;
        EXPECT_EQ(pic.height, 2) << c.what;
        EXPECT_EQ(pic.pixels, px) << c.what;
    }
}

TEST(BmpReader, RefusesWhatItCannotTake) {
    std::vector<uint8_t> truncated = Bmp(4, 4, 24, 0, {});
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> notBmp = Bmp(1, 1, 24, 0, {});
    notBmp[0] = 'X';
    // A header that asks for 100000 x 100000 pixels over a file of one pixel.
    std::vector<uint8_t> huge = Bmp(1, 1, 24, 0, {});
    for (int at : {18, 22}) {
        huge[at] = 0xA0;
        huge[at + 1] = 0x86;
        huge[at + 2] = 0x01;
    }
    // A valid header of the largest size taken (16384 x 16384, 32-bit) over a file that holds one pixel.
    std::vector<uint8_t> largest = Bmp(1, 1, 32, 0, {});
    for (int at : {18, 22}) {
        largest[at] = 0x00;
        largest[at + 1] = 0x40;
    }
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* says;
    } cases[] = {
        {"empty", {}, "not a BMP file"},
        {"no signature", notBmp, "not a BMP file"},
        {"16-bit", Bmp(2, 2, 16, 0, {}), "only uncompressed 24-bit and 32-bit"},
        {"8-bit run-length", Bmp(2, 2, 8, 1, {}), "only uncompressed 24-bit and 32-bit"},
        {"32-bit other masks", Bmp(2, 2, 32, 3, {}, {0xFF, 0xFF00, 0xFF0000}), "only uncompressed"},
        {"truncated rows", truncated, "truncated"},
        // A valid header of the largest size taken over a file that holds one row: refused by its length.
        {"largest header, short file", largest, "truncated (its header says 16384x16384"},
        {"zero width", Bmp(0, 2, 24, 0, {}), "size 0x2"},
        {"huge", huge, "size 100000x100000"},
    };
    for (const auto& c : cases) {
        RgbPicture pic;
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.file, pic, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    TempDir dir;
    RgbPicture pic;
    std::string error;
    EXPECT_FALSE(ReadBmp(dir.file("missing.bmp"), pic, error));
    EXPECT_EQ(error, "cannot read " + dir.file("missing.bmp"));
}

TEST(Expectations, SnapshotAgainstTheWritersOwnFile) {
    Surface s(8, 6, 0xFF808080u);
    s.Clear();
    // One white pixel keeps the picture from being a single colour, where a shifted or flipped
    // comparison would go unnoticed.
    s.SetPoint(1, 1, 0xFFFFFFFFu);
    TempDir dir;
    const std::string file = dir.file("s.bmp");
    // 10 x 6: the two columns beyond the picture are its back colour, as the writer writes them.
    ASSERT_TRUE(WriteBmp(s, 10, 6, file.c_str()));
    RgbPicture want;
    std::string error;
    ASSERT_TRUE(ReadBmp(file, want, error)) << error;
    EXPECT_EQ(CompareSnapshot(s, 10, 6, want), std::nullopt);

    s.SetPoint(5, 2, 0xFF000000u);
    s.SetPoint(3, 4, 0xFF000000u);
    // Pixels are compared row by row from the top, so (5,2) is reported before (3,4) although its
    // x is larger.
    EXPECT_EQ(CompareSnapshot(s, 10, 6, want), "snapshot differs: 2 pixels, first at (5,2): expected 808080, got 000000");
    s.SetPoint(3, 4, 0xFF808080u);
    EXPECT_EQ(CompareSnapshot(s, 10, 6, want), "snapshot differs: 1 pixel, first at (5,2): expected 808080, got 000000");
    // The pixel at (5,2) still differs here, but a wrong size is reported alone.
    EXPECT_EQ(CompareSnapshot(s, 8, 6, want), "snapshot differs: size 8x6, expected 10x6");
}

TEST(Expectations, RamCells) {
    std::vector<RamExpectation> cells;
    std::string error;
    ASSERT_TRUE(ParseRamExpectations("0010=12,11=0,7ff=Ff", cells, error)) << error;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2].address, 0x7FF);
    EXPECT_EQ(cells[2].value, 0xFF);
    for (const char* bad : {"", "0010", "0800=00", "0010=100", "0010=", "=12", "0010=12,", "zz=1", "-1=1"}) {
        EXPECT_FALSE(ParseRamExpectations(bad, cells, error)) << bad;
        EXPECT_NE(error.find("bad --expect-ram item"), std::string::npos) << bad;
    }

    RecordingToolkit tk;
    auto m = MakeMachine();
    m->CpuMem[0x10] = 0x12;
    m->CpuMem[0x7FF] = 0x05;
    ASSERT_TRUE(ParseRamExpectations("0010=12,0011=00,07FF=FF,0000=01", cells, error));
    EXPECT_EQ(CompareRam(*m, cells), "ram differs: $07FF expected FF, got 05; $0000 expected 01, got 00");
    m->CpuMem[0x7FF] = 0xFF;
    m->CpuMem[0x0] = 0x01;
    EXPECT_EQ(CompareRam(*m, cells), std::nullopt);
}

TEST(Expectations, TraceLinesFieldByField) {
    const std::string line = "C000  A2 02     LDX #$2        A:00 X:00 Y:00 P:24 SP:FD CYC:7";
    const struct {
        const char* golden;
        std::optional<std::string> says;
    } cases[] = {
        {"C000  A2 02     LDX #$2        A:00 X:00 Y:00 P:24 SP:FD CYC:7", std::nullopt},
        {"C000 A2 02 LDX #$2 A:00 X:00 Y:00 P:24 SP:FD CYC:7", std::nullopt},  // spacing
        {"c000  a2 02     LDX #$2        A:00 X:00 Y:00 P:24 SP:fd CYC:7", std::nullopt},  // hex case
        {"c000  a2 02     ldx #$2        a:00 x:00 y:00 p:24 sp:fd cyc:7", std::nullopt},  // all lower case
        {"C000  A2 02     LDX #$2        A:00 X:00 Y:00 P:24 SP:FD", std::nullopt},  // no CYC: skipped
        {"C000  A2 02     LDX #$2        A:36 X:00 Y:00 P:24 SP:FD CYC:7", "A expected 36, got 00"},
        {"C002  A2 02     LDX #$2        A:00 X:00 Y:00 P:26 SP:FD CYC:8",
         "PC expected C002, got C000; P expected 26, got 24; CYC expected 8, got 7"},
        {"C000  A2 03     LDX #$3        A:00 X:00 Y:00 P:24 SP:FD CYC:7",
         "bytes expected A2 03, got A2 02; instruction expected LDX #$3, got LDX #$2"},
        {"C000  A2        LDX            A:00 X:00 Y:00 P:24 SP:FD CYC:7",
         "bytes expected A2, got A2 02; instruction expected LDX, got LDX #$2"},
        {"C000  A2 02     LDX #$2        A:00 Y:00 P:24 SP:FD CYC:7", "X expected nothing, got 00"},
        {"", "PC expected nothing, got C000; bytes expected nothing, got A2 02; instruction expected nothing, got "
             "LDX #$2; A expected nothing, got 00; X expected nothing, got 00; Y expected nothing, got 00; P "
             "expected nothing, got 24; SP expected nothing, got FD"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareTraceLine(c.golden, line), c.says) << c.golden;
}

TEST(Expectations, TraceOperandsWithoutCaseAndGoldenBytesEscapedAndCut) {
    const std::string line = "C000  A2 FF     LDX #$FF       A:00 X:00 Y:00 P:24 SP:FD CYC:7";
    EXPECT_EQ(CompareTraceLine("c000  a2 ff     LDX #$ff       A:00 X:00 Y:00 P:24 SP:fd CYC:7", line), std::nullopt);
    EXPECT_EQ(CompareTraceLine("C000  A2 FF     LDA ($fe),Y    A:00 X:00 Y:00 P:24 SP:FD CYC:7", line),
              "instruction expected LDA ($FE),Y, got LDX #$FF");
    // A NUL does not end the message, and an escape sequence never reaches the terminal.
    std::string nul = "C000  A2 FF     LDX #$FF       A:";
    nul += std::string("\0\0", 2) + " X:00 Y:00 P:24 SP:FD CYC:7";
    EXPECT_EQ(CompareTraceLine(nul, line), "A expected \\x00\\x00, got 00");
    EXPECT_EQ(CompareTraceLine("C000  A2 FF     LDX #$FF       A:\x1b[2J X:00 Y:00 P:24 SP:FD CYC:7", line),
              "A expected \\x1b[2J, got 00");
    // A long field is cut after 64 bytes, saying how many more there were.
    const std::string longField = "C000  A2 FF     LDX #$FF       A:" + std::string(1048664, 'E') +
                                  " X:00 Y:00 P:24 SP:FD CYC:7";
    EXPECT_EQ(CompareTraceLine(longField, line), "A expected " + std::string(64, 'E') + " ... 1,048,600 more bytes, got 00");
}

TEST(Expectations, PrintableCutCountsWhatItLeavesOut) {
    EXPECT_EQ(PrintableCut("abc", 3), "abc");
    EXPECT_EQ(PrintableCut("abcd", 3), "abc ... 1 more byte");
    EXPECT_EQ(PrintableCut(std::string(1003, '\n'), 2), "\\x0a\\x0a ... 1,001 more bytes");
    EXPECT_EQ(PrintableCut(std::string(1000002, 'x'), 2), "xx ... 1,000,000 more bytes");
}

}  // namespace
}  // namespace lumbra::test
