// Self-checking runs of the headless program as a child process: each expectation passes on the run's own
// outputs and fails, naming the first difference, when one pixel, one RAM cell or one trace field is
// altered; breakpoints; recorded input that replays.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

std::string Text(const std::string& path) {
    const auto b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// "@FILE", built by appending (g++ 12 warns falsely about "@" + path).
std::string AtFile(const std::string& path) {
    std::string s = "@";
    s += path;
    return s;
}

class SelfCheckTest : public ::testing::Test {
protected:
    static constexpr const char* kScript = "0:-,3:S,5:-,6:L";
    static constexpr const char* kFrames = "12";

    // The demo for a few frames with a pad script, plus the given options.
    // With the fixture's pad script unless args give their own.
    ProcessResult Run(std::vector<std::string> args) {
        if (std::find(args.begin(), args.end(), "--input") == args.end()) args.insert(args.begin(), {"--input", kScript});
        args.insert(args.begin(), {"--headless", LUMBRA_DEMO_ROM, "--home", dir.path().string(), "--frames", kFrames});
        return RunProgram(Lumbra32(), args);
    }
    void SetUp() override {
        LUMBRA_NEEDS_DEMO();
        const auto r = Run({"--trace", trace, "--dump-ram", ram, "--snapshot", shot});
        ASSERT_EQ(r.status, 0) << r.err;
        ramBytes = ReadFile(ram);
        ASSERT_EQ(ramBytes.size(), 2048u);
        traceLines = SplitLines(Text(trace));
        ASSERT_GT(traceLines.size(), 1000u);
    }

    TempDir dir;
    const std::string trace = dir.file("golden.txt"), ram = dir.file("ram.bin"), shot = dir.file("shot.bmp");
    std::vector<uint8_t> ramBytes;
    std::vector<std::string> traceLines;
};

TEST_F(SelfCheckTest, EachExpectationPassesOnTheRunsOwnOutputsAndNamesTheFirstDifference) {
    // One pixel of the picture: (40,17) lies in the file's bottom-up rows at row 239 - 17.
    std::vector<uint8_t> bmp = ReadFile(shot);
    const size_t px = 54 + (239 - 17) * 256 * 3 + 40 * 3;
    char got[8];
    std::snprintf(got, sizeof got, "%02X%02X%02X", bmp[px + 2], bmp[px + 1], bmp[px]);
    bmp[px] = bmp[px + 1] = bmp[px + 2] = static_cast<uint8_t>(bmp[px] ^ 0x80);
    char want[8];
    std::snprintf(want, sizeof want, "%02X%02X%02X", bmp[px + 2], bmp[px + 1], bmp[px]);
    const std::string onePixel = dir.Write("one_pixel.bmp", bmp);

    // One RAM cell: $0016 (the player's X) expected one more than it is.
    char cells[64], cellSays[64];
    std::snprintf(cells, sizeof cells, "0015=%02X,0016=%02X", ramBytes[0x15], (ramBytes[0x16] + 1) & 0xFF);
    std::snprintf(cellSays, sizeof cellSays, "ram differs: $0016 expected %02X, got %02X", (ramBytes[0x16] + 1) & 0xFF,
                  ramBytes[0x16]);
    char sameCells[32];
    std::snprintf(sameCells, sizeof sameCells, "0015=%02X,0016=%02X", ramBytes[0x15], ramBytes[0x16]);

    // One trace field: the A of line 500.
    std::vector<std::string> lines = traceLines;
    const size_t a = lines[499].find("A:");
    const std::string oldA = lines[499].substr(a + 2, 2);
    const std::string newA = oldA == "36" ? "37" : "36";
    lines[499].replace(a + 2, 2, newA);
    const std::string oneField = dir.WriteText("one_field.txt", Join(lines));
    // Without its CYC fields and with other spacing the golden trace still agrees.
    std::vector<std::string> loose = traceLines;
    for (auto& l : loose) {
        l = l.substr(0, l.find(" CYC:"));
        for (size_t p; (p = l.find("  ")) != std::string::npos;) l.erase(p, 1);
    }
    const std::string noCycles = dir.WriteText("no_cycles.txt", Join(loose));
    std::vector<std::string> shorter(traceLines.begin(), traceLines.begin() + 700);
    const std::string early = dir.WriteText("early.txt", Join(shorter));
    const std::string longer = dir.WriteText("longer.txt", Join(traceLines) + traceLines.back() + "\n");

    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"all own outputs", {"--expect-snapshot", shot, "--expect-ram", sameCells, "--compare-trace", trace}, 0, ""},
        {"golden without cycles", {"--compare-trace", noCycles}, 0, ""},
        {"one pixel",
         {"--expect-snapshot", onePixel},
         1,
         std::string("lumbra32: snapshot differs: 1 pixel, first at (40,17): expected ") + want + ", got " + got + "\n"},
        {"one cell", {"--expect-ram", cells}, 1, std::string("lumbra32: ") + cellSays + "\n"},
        {"one field",
         {"--compare-trace", oneField},
         1,
         "lumbra32: trace differs at line 500: A expected " + newA + ", got " + oldA + "\n"},
        {"golden ends early", {"--compare-trace", early}, 1, "lumbra32: trace differs at line 701: the golden trace ended first\n"},
        {"run ends first",
         {"--compare-trace", longer},
         1,
         "lumbra32: trace differs at line " + std::to_string(traceLines.size() + 1) + ": the run ended first\n"},
        {"each failure one line, in order",
         {"--expect-ram", cells, "--expect-snapshot", onePixel},
         1,
         std::string("lumbra32: snapshot differs: 1 pixel, first at (40,17): expected ") + want + ", got " + got +
             "\nlumbra32: " + cellSays + "\n"},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.what;
    }

    // The run stops at the first difference; its own trace then ends with the differing line.
    const std::string partial = dir.file("partial.txt");
    const auto r = Run({"--compare-trace", oneField, "--trace", partial});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(Text(partial)).size(), 500u);
}

TEST_F(SelfCheckTest, ASnapshotOfAnotherSizeSaysSo) {
    dir.WriteText("lumbra32.ini", "[Options]\nResolution=512x480\n");
    const auto r = Run({"--expect-snapshot", shot});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: snapshot differs: size 512x480, expected 256x240\n");
}

TEST_F(SelfCheckTest, MissingOrUnreadableExpectationsAreBadUsage) {
    const std::string text = dir.WriteText("text.bmp", "not a picture");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--expect-snapshot", dir.file("missing.bmp")}, "cannot read " + dir.file("missing.bmp")},
        {{"--expect-snapshot", text}, text + ": not a BMP file"},
        {{"--compare-trace", dir.file("missing.txt")}, "cannot read " + dir.file("missing.txt")},
        {{"--input", AtFile(dir.file("missing.txt"))}, "cannot read " + dir.file("missing.txt")},
        {{"--input", AtFile(text)}, "bad --input item"},
        {{"--expect-ram", "0800=00"}, "bad --expect-ram item \"0800=00\""},
        {{"--break", "C0B2,10000"}, "bad --break address \"10000\""},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 64) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(SelfCheckTest, BreakStopsTheRunAndWritesTheOutputs) {
    // The address of line 300 of the trace is reached first there (or earlier).
    const std::string pc = traceLines[299].substr(0, 4);
    size_t first = 0;
    while (traceLines[first].substr(0, 4) != pc) ++first;
    const std::string partial = dir.file("partial.txt"), ramAtBreak = dir.file("break.bin");
    const auto r = Run({"--break", "FFF0," + pc, "--trace", partial, "--dump-ram", ramAtBreak});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "break at $" + pc + " after 0 frames\n");
    // Stopped before that instruction ran: the trace ends with the line before it.
    const auto lines = SplitLines(Text(partial));
    EXPECT_EQ(lines.size(), first);
    EXPECT_EQ(ReadFile(ramAtBreak).size(), 2048u);
}

TEST_F(SelfCheckTest, RecordedInputReplaysToTheSameRamAndPicture) {
    const std::string rec = dir.file("rec.txt");
    const auto r = Run({"--record-input", rec});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every change, and the frame where the recording stopped.
    EXPECT_EQ(Text(rec), std::string(kScript) + ",12:L\n");
    const std::string ram2 = dir.file("ram2.bin"), shot2 = dir.file("shot2.bmp");
    const auto replay = RunProgram(Lumbra32(), {"--headless", LUMBRA_DEMO_ROM, "--home", dir.path().string(), "--frames",
                                                kFrames, "--input", AtFile(rec), "--dump-ram", ram2, "--snapshot", shot2});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(ReadFile(ram2), ramBytes);
    EXPECT_EQ(ReadFile(shot2), ReadFile(shot));
}

}  // namespace
}  // namespace lumbra::test
