// --save-state and --load-state as a user's script runs them: a state written after one run and loaded by
// the next goes on exactly as one longer run; a file that cannot be loaded is refused in one line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/sha256.h"
#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

class StateFileTest : public ::testing::Test {
protected:
    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", LUMBRA_DEMO_ROM});
        args.insert(args.end(), {"--home", dir.path().string()});
        return RunProgram(Lumbra32(), args);
    }
    std::string File(const std::string& name) const { return dir.file(name); }
    std::string Text(const std::string& name) const {
        const auto b = ReadFile(File(name));
        return std::string(b.begin(), b.end());
    }
    TempDir dir;
};

// The lines of a trace from line `from` on.
std::string LinesFrom(const std::string& text, size_t from) {
    size_t pos = 0;
    for (size_t i = 0; i < from && pos != std::string::npos; ++i) {
        pos = text.find('\n', pos);
        if (pos != std::string::npos) ++pos;
    }
    return pos == std::string::npos ? std::string() : text.substr(pos);
}

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// "instructions: N" of a --bench line.
long Instructions(const std::string& out) {
    const size_t p = out.find("instructions: ");
    return p == std::string::npos ? -1 : std::stol(out.substr(p + 14));
}

TEST_F(StateFileTest, ALoadedStateGoesOnAsTheLongerRunWouldHave) {
    LUMBRA_NEEDS_DEMO();
    // The pad script runs across the save: START at 20, released at 22, RIGHT held from 35 to 70.
    const std::string whole = "0:-,20:S,22:-,35:R,70:-";
    ASSERT_EQ(Run({"--frames", "90", "--input", whole, "--trace", File("whole.trace"), "--dump-ram",
                   File("whole.ram"), "--snapshot", File("whole.bmp"), "--bench"})
                  .status,
              0);
    const ProcessResult first = Run({"--frames", "30", "--input", whole, "--trace", File("first.trace"),
                                     "--save-state", File("at30.state"), "--bench"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The same script, counted from the loaded state.
    const ProcessResult second = Run({"--load-state", File("at30.state"), "--frames", "60", "--input", "0:-,5:R,40:-",
                                      "--trace", File("second.trace"), "--dump-ram", File("second.ram"),
                                      "--snapshot", File("second.bmp"), "--bench"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadFile(File("second.ram")), ReadFile(File("whole.ram")));
    EXPECT_EQ(ReadFile(File("second.bmp")), ReadFile(File("whole.bmp")));
    const std::string wholeTrace = Text("whole.trace");
    EXPECT_EQ(Text("second.trace"), LinesFrom(wholeTrace, CountLines(Text("first.trace"))));
    const ProcessResult wholeBench = Run({"--frames", "90", "--input", whole, "--bench"});
    EXPECT_EQ(Instructions(second.out), Instructions(wholeBench.out) - Instructions(first.out));
    EXPECT_NE(second.out.find("frames: 60 "), std::string::npos) << second.out;
}

TEST_F(StateFileTest, AStateSavedAtABreakpointGoesOnWithTheRestOfItsBlock) {
    LUMBRA_NEEDS_DEMO();
    // The demo's NMI handler, from its vector: the run stops there in the middle of a block.
    const std::vector<uint8_t> rom = ReadFile(LUMBRA_DEMO_ROM);
    ASSERT_GT(rom.size(), 16u);
    const size_t vector = 16 + static_cast<size_t>(rom[4]) * 16384 - 6;
    char nmi[8];
    std::snprintf(nmi, sizeof nmi, "%02X%02X", rom[vector + 1], rom[vector]);
    const ProcessResult stop = Run({"--break", nmi, "--save-state", File("break.state"), "--bench"});
    ASSERT_EQ(stop.status, 0) << stop.err;
    const size_t after = stop.out.find(" after ");
    ASSERT_NE(after, std::string::npos) << stop.out;
    const long frames = std::stol(stop.out.substr(after + 7));

    ASSERT_EQ(Run({"--load-state", File("break.state"), "--frames", "20", "--dump-ram", File("loaded.ram"),
                   "--snapshot", File("loaded.bmp"), "--bench"})
                  .status,
              0);
    ASSERT_EQ(Run({"--frames", std::to_string(frames + 20), "--dump-ram", File("straight.ram"), "--snapshot",
                   File("straight.bmp")})
                  .status,
              0);
    EXPECT_EQ(ReadFile(File("loaded.ram")), ReadFile(File("straight.ram")));
    EXPECT_EQ(ReadFile(File("loaded.bmp")), ReadFile(File("straight.bmp")));
}

TEST_F(StateFileTest, AStateFileIsRefusedInOneLineWithStatus1) {
    LUMBRA_NEEDS_DEMO();
    ASSERT_EQ(Run({"--frames", "5", "--save-state", File("good.state")}).status, 0);
    const std::vector<uint8_t> good = ReadFile(File("good.state"));
    ASSERT_GT(good.size(), 100u);

    // A newer format, with its checksum made right so that only the version is wrong.
    std::vector<uint8_t> newer = good;
    newer[8] = 9;
    const Sha256Digest sum = Sha256Of(std::span(newer).first(newer.size() - 32));
    std::memcpy(newer.data() + newer.size() - 32, sum.data(), 32);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x40;
    // Another cartridge: the same program with one byte of its pattern data changed.
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string other = dir.Write("other.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
    ASSERT_EQ(RunProgram(Lumbra32(), {"--headless", other, "--home", dir.path().string(), "--frames", "2",
                                      "--save-state", File("other.state")})
                  .status,
              0);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"text.state", {'h', 'e', 'l', 'l', 'o'}, " is not a state file."},
        {"empty.state", {}, " is not a state file."},
        {"cut.state", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         " is damaged or incomplete: it cannot be loaded."},
        {"flipped.state", flipped, " is damaged or incomplete: it cannot be loaded."},
        {"newer.state", newer,
         " was saved by a newer version of Lumbra 32 (state format 9; this version reads formats 1 to 1)."},
        {"other.state", ReadFile(File("other.state")), " belongs to the cartridge other.nes, not to demo.nes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        const ProcessResult r = Run({"--load-state", path, "--frames", "5", "--dump-ram", File("no.ram")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "lumbra32: " + path + c.says + "\n");
        EXPECT_FALSE(std::filesystem::exists(File("no.ram"))) << "no output is written";
    }
}

TEST_F(StateFileTest, TheWindowsMeasuredRunLoadsAndSavesAsTheHeadlessOneDoes) {
    LUMBRA_NEEDS_DEMO();
    if (!LUMBRA_HAVE_WINDOW) GTEST_SKIP() << "this program was built without the window";
    ASSERT_EQ(Run({"--frames", "40", "--save-state", File("at40.state")}).status, 0);
    ASSERT_EQ(Run({"--load-state", File("at40.state"), "--frames", "30", "--dump-ram", File("headless.ram"),
                   "--save-state", File("headless.state")})
                  .status,
              0);
    const std::string home = dir.path().string();
    const ProcessResult window =
        RunProgram(Lumbra32(), {"--home", home, "--load-state", File("at40.state"), "--frames", "30", "--dump-ram",
                                File("window.ram"), "--save-state", File("window.state"), LUMBRA_DEMO_ROM});
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(ReadFile(File("window.ram")), ReadFile(File("headless.ram")));
    // Both states go on the same: loaded headless, ten more frames give one RAM.
    for (const char* name : {"window", "headless"}) {
        ASSERT_EQ(Run({"--load-state", File(std::string(name) + ".state"), "--frames", "10", "--dump-ram",
                       File(std::string(name) + "2.ram")})
                      .status,
                  0);
    }
    EXPECT_EQ(ReadFile(File("window2.ram")), ReadFile(File("headless2.ram")));
    const ProcessResult refused = RunProgram(
        Lumbra32(), {"--home", home, "--load-state", LUMBRA_DEMO_ROM, "--frames", "5", LUMBRA_DEMO_ROM});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is not a state file."), std::string::npos) << refused.err;
}

TEST_F(StateFileTest, AStateThatCannotBeWrittenIsNamedWithStatus1) {
    LUMBRA_NEEDS_DEMO();
    const std::string blocked = dir.Write("plain", {'x'}) + "/s.state";  // a path under a regular file
    const ProcessResult r = Run({"--frames", "3", "--save-state", blocked, "--dump-ram", File("r.ram")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: cannot write " + blocked + "\n");
    EXPECT_TRUE(std::filesystem::exists(File("r.ram"))) << "the other outputs are written";
}

TEST_F(StateFileTest, SaveAndLoadNameTheirFilesForTheClashCheck) {
    LUMBRA_NEEDS_DEMO();
    const ProcessResult r = Run({"--frames", "1", "--save-state", LUMBRA_DEMO_ROM});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("--save-state and the cartridge name the same file"), std::string::npos) << r.err;
    ASSERT_EQ(Run({"--frames", "1", "--save-state", File("s.state")}).status, 0);
    const ProcessResult same = Run({"--load-state", File("s.state"), "--save-state", File("s.state")});
    EXPECT_EQ(same.status, 64);
    EXPECT_NE(same.err.find("--save-state and --load-state name the same file"), std::string::npos) << same.err;
}

}  // namespace
}  // namespace lumbra::test
