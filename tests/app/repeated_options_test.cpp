// Options given more than once, through the program: a single-valued one is refused, the lists of
// --expect-ram and --break are joined, a switch may be repeated.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

class RepeatedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // $0300 = $42, $0301 = $07, then INX / JMP back at $C00A.
        PrgBuilder prg;
        prg.At(0xC000, {0xA9, 0x42, 0x8D, 0x00, 0x03, 0xA9, 0x07, 0x8D, 0x01, 0x03, 0xE8, 0x4C, 0x0A, 0xC0})
            .Brk(0xC000);
        rom = dir.Write("t.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
    }
    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", rom, "--home", dir.path().string()});
        return RunProgram(Lumbra32(), args);
    }
    TempDir dir;
    std::string rom;
};

TEST_F(RepeatedOptions, ASingleValuedOptionTwiceIsRefusedAndNothingIsWritten) {
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    const auto r = Run({"--frames", "5", "--trace", a, "--frames", "10", "--trace", b});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "lumbra32: --frames given twice\n");
    EXPECT_TRUE(ReadFile(a).empty() && ReadFile(b).empty());
}

TEST_F(RepeatedOptions, ListsAreJoined) {
    // Every cell of both --expect-ram lists is compared: the second list's wrong cell fails the run.
    auto r = Run({"--frames", "3", "--expect-ram", "300=42", "--expect-ram", "301=08"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: ram differs: $0301 expected 08, got 07\n");
    r = Run({"--frames", "3", "--expect-ram", "300=42", "--expect-ram", "301=07", "--bench", "--bench"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Both --break lists count: the run stops at the first address reached, from either list.
    r = Run({"--frames", "3", "--break", "C00A", "--break", "D000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "break at $C00A after 0 frames\n");
}

}  // namespace
}  // namespace lumbra::test
