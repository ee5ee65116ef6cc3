// LUMBRA_NO_IDLE_SKIP=1 runs every instruction of the games' wait loops; the headless program's outputs,
// the --bench instruction count among them, are the same either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

// Runs each cartridge twice for 600 frames, with the wait-loop skip on and off, and compares what
// the two runs leave behind. The switch is an environment variable that the child process
// inherits, so Headless sets it before the launch and clears it afterwards. Outputs carries the
// results out of the run's temporary folder.
struct Outputs {
    ProcessResult process;
    std::string instructions;  // the count from the --bench line
    std::vector<uint8_t> ram, snapshot;
};

Outputs Headless(const std::string& rom, const std::string& input, bool skip) {
    TempDir dir;
    std::vector<std::string> args = {"--headless", rom,       "--home",   dir.path().string(), "--frames", "600",
                                      "--bench",    "--dump-ram", dir.file("ram.bin"), "--snapshot", dir.file("shot.bmp")};
    if (!input.empty()) args.insert(args.end(), {"--input", input});
    if (skip) {
        ::unsetenv("LUMBRA_NO_IDLE_SKIP");
    } else {
        ::setenv("LUMBRA_NO_IDLE_SKIP", "1", 1);
    }
    Outputs o;
    o.process = RunProgram(Lumbra32(), args);
    ::unsetenv("LUMBRA_NO_IDLE_SKIP");
    const auto at = o.process.out.find("instructions: ");
    // The label is 14 characters long, so the search for a space starts at the number:
    // "instructions: 123 x" yields "instructions: 123". With no later space the rest of the output
    // is taken; with no label the field stays empty.
    if (at != std::string::npos) o.instructions = o.process.out.substr(at, o.process.out.find(' ', at + 14) - at);
    o.ram = ReadFile(dir.file("ram.bin"));
    o.snapshot = ReadFile(dir.file("shot.bmp"));
    return o;
}

TEST(WaitLoopSwitchTest, OutputsAndInstructionCountsAreTheSameEitherWay) {
    LUMBRA_NEEDS_DEMO();
    const auto folder = std::filesystem::path(LUMBRA_DEMO_ROM).parent_path();
    const std::pair<const char*, const char*> runs[] = {
        {"demo.nes", "0:-,60:S,62:-,100:L,160:R,230:-"}, {"bench_still.nes", ""}, {"bench_busy.nes", ""}};
    for (const auto& [name, input] : runs) {
        const Outputs skip = Headless((folder / name).string(), input, true);
        const Outputs each = Headless((folder / name).string(), input, false);
        EXPECT_EQ(skip.process.status, 0) << name << ": " << skip.process.err;
        EXPECT_EQ(each.process.status, 0) << name << ": " << each.process.err;
        // Two runs that both lack the count would compare equal, so it must be present first. The
        // RAM size and snapshot checks below guard their comparisons the same way.
        EXPECT_NE(skip.instructions, "") << name << ": " << skip.process.out;
        EXPECT_EQ(skip.instructions, each.instructions) << name;
        EXPECT_EQ(skip.ram.size(), 2048u) << name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the byte vectors.
        EXPECT_TRUE(skip.ram == each.ram) << name;
        EXPECT_FALSE(skip.snapshot.empty()) << name;
        EXPECT_TRUE(skip.snapshot == each.snapshot) << name;
    }
}

}  // namespace
}  // namespace lumbra::test
