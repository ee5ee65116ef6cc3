// scripts/run-test-roms over the cartridges built with the program (the demo and the two benchmark
// cartridges) against their expected snapshots in tests/fixtures/test_roms.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

// Runs the script over a temporary folder holding copies of the cartridges and their pictures,
// paired by base name. SetUp fills the folder anew for each test, so a test may alter a picture or
// add a cartridge without touching the fixtures. Run hands the folder to the script and returns
// its exit status and output.
class TestRomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LUMBRA_NEEDS_DEMO();
        const fs::path built = fs::path(LUMBRA_DEMO_ROM).parent_path();
        for (const char* name : {"demo", "bench_still", "bench_busy"}) {
            fs::copy_file(built / (std::string(name) + ".nes"), dir.path() / (std::string(name) + ".nes"));
            fs::copy_file(fixtures / (std::string(name) + ".bmp"), dir.path() / (std::string(name) + ".bmp"));
        }
        fs::copy_file(fixtures / "demo.args", dir.path() / "demo.args");
    }
    ProcessResult Run() {
        return RunProgram("/bin/bash", {script.string(), "--program", Lumbra32(), dir.path().string()});
    }

    const fs::path fixtures = fs::path(LUMBRA_FIXTURES) / "test_roms";
    const fs::path script = fs::path(LUMBRA_FIXTURES).parent_path().parent_path() / "scripts" / "run-test-roms";
    TempDir dir;
};

TEST_F(TestRomsTest, OneLinePerCartridge) {
    auto r = Run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PASS bench_busy.nes\nPASS bench_still.nes\nPASS demo.nes\n");

    // One pixel of one expected picture altered, and a cartridge without an expected picture.
    auto bmp = ReadFile(dir.file("bench_still.bmp"));
    // Pixel data starts at byte 54 with the bottom row, so these three bytes are the pixel
    // reported as (0,239). XOR with 0xFF changes each byte whatever its value.
    bmp[54] ^= 0xFF;
    bmp[55] ^= 0xFF;
    bmp[56] ^= 0xFF;
    dir.Write("bench_still.bmp", bmp);
    fs::copy_file(dir.path() / "demo.nes", dir.path() / "other.nes");
    r = Run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "PASS bench_busy.nes\n");
    EXPECT_NE(r.out.find("FAIL bench_still.nes: snapshot differs: 1 pixel, first at (0,239): expected "),
              std::string::npos)
        << r.out;
    // One match across both lines shows that the run went on after bench_still failed, and that a
    // missing picture counts as a failure.
    EXPECT_NE(r.out.find("PASS demo.nes\nFAIL other.nes: no expected snapshot other.bmp\n"), std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace lumbra::test
