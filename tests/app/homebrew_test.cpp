// The homebrew developer's runs as child processes: the test-program protocols with cartridges that pass and
// fail, the demo's own names in --break, --expect-ram and watchpoints, symbol files that cannot be read,
// the trace's label column, and frame hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::string& path) {
    const auto b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

std::string Rom(const char* name) { return std::string(LUMBRA_PROTOCOL_ROMS) + "/" + name + ".nes"; }

class HomebrewTest : public ::testing::Test {
protected:
    void SetUp() override { LUMBRA_NEEDS_DEMO(); }
    ProcessResult Run(const std::string& rom, std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", rom, "--home", dir.path().string()});
        return RunProgram(Lumbra32(), args);
    }
    TempDir dir;
};

TEST_F(HomebrewTest, TestProgramProtocols) {
    const struct {
        const char* rom;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"status_pass", {"--test-rom", "--frames", "60"}, 0, "passed\n", ""},
        {"status_fail", {"--test-rom", "--frames", "60"}, 2, "failed: #2\nthe sum was 5\n", ""},
        {"status_reset", {"--test-rom", "--frames", "60"}, 125, "press reset\n",
         "lumbra32: the test asks for a reset (status $81), which this console cannot give\n"},
        // The result comes after 5 frames: 2 are too few.
        {"status_pass", {"--test-rom", "--frames", "2"}, 124, "passed\n",
         "lumbra32: the test did not finish within 2 frames (status $80)\n"},
        {"port_pass", {"--test-rom", "--frames", "3"}, 124, "",
         "lumbra32: the test did not finish within 3 frames (no signature DE B0 61 at $6001)\n"},
        {"port_pass", {"--print-port", "4018", "--exit-on-write", "4019", "--frames", "60"}, 0, "all 4 checks passed\n", ""},
        {"port_fail", {"--print-port", "4018", "--exit-on-write", "4019", "--frames", "60"}, 3, "check 3 failed\n", ""},
        // Without the options the run goes to its frame limit and says nothing.
        {"port_fail", {"--frames", "10"}, 0, "", ""},
        // Without --prg-ram the status block is never written: no test result, nothing printed.
        {"status_fail", {"--exit-on-write", "6000", "--frames", "60"}, 128, "", ""},
    };
    for (const auto& c : cases) {
        const auto r = Run(Rom(c.rom), c.args);
        const std::string what = std::string(c.rom) + " " + c.args[0];
        if (c.status == 128) {
            // --exit-on-write sees the first write ($80, "running") although the bus drops it.
            EXPECT_EQ(r.status, 0x80) << what;
            continue;
        }
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    // The run ends at once after the write: the outputs are those of that moment.
    const std::string ram = dir.file("ram.bin");
    const auto r = Run(Rom("port_fail"), {"--exit-on-write", "4019", "--frames", "600", "--dump-ram", ram, "--bench"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(ReadFile(ram).size(), 2048u);
    EXPECT_NE(r.out.find("frames: 3 "), std::string::npos) << r.out;
    // The cartridge RAM is there only when asked for.
    const auto without = Run(Rom("status_pass"), {"--frames", "10", "--break-if", "[$6001] == $DE"});
    EXPECT_EQ(without.out, "");
    const auto with = Run(Rom("status_pass"), {"--frames", "10", "--prg-ram", "--break-if", "[$6001] == $DE"});
    EXPECT_NE(with.out.find("condition [$6001] == $DE at $C0"), std::string::npos) << with.out;
}

TEST_F(HomebrewTest, TheDemosOwnNames) {
    // The demo is built with its debug file beside it: names work without --symbols.
    ASSERT_TRUE(fs::exists(fs::path(LUMBRA_DEMO_ROM).replace_extension(".dbg")));
    auto r = Run(LUMBRA_DEMO_ROM, {"--frames", "600", "--break", "main"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "break at $C047 after 2 frames\n");
    // Lives are set when a game starts; Start is pressed at frame 3.
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "12", "--input", "0:-,3:S,5:-", "--expect-ram", "lives=03,state=01,score_lo+1=00"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "12", "--input", "0:-,3:S,5:-", "--expect-ram", "lives=02,score_hi-1=01"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: ram differs: $0014 expected 02, got 03; $0010 expected 01, got 00\n");
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "12", "--input", "0:-,3:S,5:-", "--break-on-write", "lives if A == 3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("write $03 to $0014 (lives) at $C", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" after 4 frames\n"), std::string::npos) << r.out;
    // --pc by name: the run starts at main, past the start-up code's two frames of waiting.
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "600", "--pc", "main", "--break", "main@frame"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "break at $C04A after 1 frames\n");
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "12", "--break", "no_such_label"});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("bad --break address \"no_such_label\""), std::string::npos) << r.err;
    // Each traced line whose address has a label ends with it; the comparison of traces takes such lines.
    const std::string trace = dir.file("trace.txt");
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "3", "--trace", trace, "--trace-symbols"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string t = Text(trace);
    EXPECT_NE(t.find("\nC000  78        SEI            A:00 X:00 Y:00 P:14 SP:FD CYC:7  reset\n"), std::string::npos);
    EXPECT_NE(t.find("  main\n"), std::string::npos);
    r = Run(LUMBRA_DEMO_ROM, {"--frames", "3", "--compare-trace", trace});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HomebrewTest, SymbolFilesThatCannotBeReadAreWarningsNotFailures) {
    fs::copy_file(LUMBRA_DEMO_ROM, dir.path() / "game.nes");
    dir.WriteText("game.mlb", "P:0047:start_here\nthis line is no label\n");
    dir.WriteText("extra.nl", "$C047#also_here#\n");
    const auto r = Run(dir.file("game.nes"), {"--frames", "600", "--symbols", dir.file("extra.nl"), "--symbols",
                                              dir.file("missing.dbg"), "--break", "start_here,also_here"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "lumbra32: warning: " + dir.file("game.mlb") + ":2: expected TYPE:ADDRESS:NAME\n" +
                         "lumbra32: warning: cannot read " + dir.file("missing.dbg") + "\n");
    EXPECT_EQ(r.out, "break at $C047 after 2 frames\n");
    // Symbol files are inputs: no output may name one.
    for (const auto& [option, file] : {std::pair{"--trace", dir.file("game.mlb")}, {"--frame-hashes", dir.file("extra.nl")}}) {
        const auto clash = Run(dir.file("game.nes"), {"--frames", "1", "--symbols", dir.file("extra.nl"), option, file});
        EXPECT_EQ(clash.status, 64) << option;
        EXPECT_NE(clash.err.find(std::string(option) + " and "), std::string::npos) << clash.err;
        EXPECT_NE(ReadFile(file).size(), 0u);
    }
}

TEST_F(HomebrewTest, FrameHashesCheckARunFrameByFrame) {
    const std::string hashes = dir.file("hashes.txt");
    const std::vector<std::string> script = {"--frames", "40", "--input", "0:-,3:S,5:-,20:R"};
    auto args = script;
    args.insert(args.end(), {"--frame-hashes", hashes});
    auto r = Run(LUMBRA_DEMO_ROM, args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(Text(hashes));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0].substr(0, 2), "1 ");
    EXPECT_EQ(lines[39].size(), 3 + 16u);
    EXPECT_NE(lines[39], lines[0]);

    const auto check = [&](const std::string& file, std::vector<std::string> extra = {}) {
        auto a = script;
        a.insert(a.end(), {"--expect-frame-hashes", file});
        a.insert(a.end(), extra.begin(), extra.end());
        return Run(LUMBRA_DEMO_ROM, a);
    };
    r = check(hashes);
    EXPECT_EQ(r.status, 0) << r.err;
    // One expected hash altered: the run stops at that frame and names it.
    auto changed = lines;
    changed[24].replace(changed[24].size() - 1, 1, changed[24].back() == '0' ? "1" : "0");
    std::string text;
    for (const auto& l : changed) text += l + "\n";
    r = check(dir.WriteText("changed.txt", text), {"--bench"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: frame hashes differ at frame 25: expected \"" + changed[24] + "\", got \"" +
                         lines[24] + "\"\n");
    EXPECT_NE(r.out.find("frames: 25 "), std::string::npos) << r.out;
    text.clear();
    for (size_t i = 0; i < 30; ++i) text += lines[i] + "\n";
    r = check(dir.WriteText("short.txt", text));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: frame hashes differ at frame 31: the expected hashes ended first\n");
    r = check(dir.WriteText("long.txt", Text(hashes) + "41 0000000000000000\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: frame hashes differ after frame 40: the run ended first, the expected hashes go on "
                     "with \"41 0000000000000000\"\n");
}

}  // namespace
}  // namespace lumbra::test
