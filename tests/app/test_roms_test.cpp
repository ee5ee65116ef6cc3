// scripts/run-test-roms over the cartridges built with the program (the demo and the two benchmark
// cartridges) against their expected snapshots in tests/fixtures/test_roms.
#include <gtest/gtest.h>

#include <cstdlib>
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

// Test programs judged by their own results (NAME.args names the protocol), a run killed at the time
// limit, and the same results as JUnit XML.
TEST_F(TestRomsTest, TestProgramsByTheirResultsWithJUnitAndATimeLimit) {
    TempDir roms;
    const fs::path built = LUMBRA_PROTOCOL_ROMS;
    const struct {
        const char* rom;
        const char* args;
    } cartridges[] = {
        {"status_pass", "--test-rom"},
        {"status_fail", "--test-rom"},
        {"port_pass", "--print-port 4018 --exit-on-write 4019"},
        {"port_fail", "--exit-on-write 4019"},
        // Never ends by itself within the frames it is given: the time limit ends it.
        {"status_reset", "--exit-on-write 4019 --frames 1000000000"},
    };
    for (const auto& c : cartridges) {
        fs::copy_file(built / (std::string(c.rom) + ".nes"), roms.path() / (std::string(c.rom) + ".nes"));
        roms.WriteText(std::string(c.rom) + ".args", std::string(c.args) + "\n");
    }
    const std::string junit = roms.file("results.xml");
    const auto r = RunProgram("/bin/bash", {script.string(), "--program", Lumbra32(), "--timeout", "1", "--junit",
                                            junit, roms.path().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "FAIL port_fail.nes: exit status 3\n"
              "PASS port_pass.nes\n"
              "FAIL status_fail.nes: exit status 2: the sum was 5\n"
              "PASS status_pass.nes\n"
              "FAIL status_reset.nes: no end within 1 seconds\n");
    const auto bytes = ReadFile(junit);
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"", 0), 0u) << xml;
    EXPECT_NE(xml.find("tests=\"5\" failures=\"3\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<testcase classname=\"run-test-roms\" name=\"status_fail.nes\" time=\""), std::string::npos);
    EXPECT_NE(xml.find("<failure message=\"exit status 2: the sum was 5\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"port_pass.nes\" time=\""), std::string::npos);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout " + junit).c_str()), 0);
    }
}

}  // namespace
}  // namespace lumbra::test
