// The desktop program as a child process (offscreen platform, inherited from the test program).
#include <gtest/gtest.h>

#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

TEST(DesktopProgram, MeasuredRunPrintsTheBenchLineAndEnds) {
    TempDir home;
    const auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--frames", "30", "--bench",
                                           LUMBRA_DEMO_ROM});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 30  seconds: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mips: "), std::string::npos) << r.out;
}

TEST(DesktopProgram, BadUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {{{"--frames", "x", "a.nes"}, "bad --frames"},
                          {{"--bench"}, "need a ROM"},
                          {{"--nope"}, "unknown option"},
                          {{"a.nes", "b.nes"}, "more than one ROM"}};
    for (const Case& c : cases) {
        const auto r = RunProgram(Lumbra32(), c.args);
        EXPECT_EQ(r.status, 64) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace lumbra::test
