// The settings of rewind's history through the program: kept without a window only when asked, for as many
// minutes as asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

TEST(RewindSettings, TheHeadlessProgramKeepsHistoryOnlyWhenAskedForTheMinutesAsked) {
    LUMBRA_NEEDS_DEMO();
    struct Case {
        const char* settings;
        bool kept;
        long maxFrames;  // the frames of history kept at least (a minute is 3600; the run has 5000)
    } cases[] = {
        {"", false, 0},
        {"Rewind=Nope\r\n", false, 0},
        {"Rewind=Uses\r\n", true, 5000},
        {"Rewind=Uses\r\nRewind Minutes=1\r\n", true, 3600},
        {"Rewind=Uses\r\nRewind Minutes=none\r\n", true, 5000},  // not a number: ten minutes
        {"Rewind=Uses\r\nRewind Minutes=0\r\n", true, 3600},     // below the range: one minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDir home;
        home.WriteText("lumbra32.ini", std::string("[Options]\r\n") + c.settings);
        const auto r = RunProgram(Lumbra32(), {"--headless", LUMBRA_DEMO_ROM, "--home", home.path().string(), "--frames",
                                               "5000", "--input", "0:-,60:S,62:-,100:L", "--bench"});
        ASSERT_EQ(r.status, 0) << r.err;
        // "rewind history: N states  B KiB  F frames ..." (read without std::regex, whose engine GCC 12 warns
        // about in the sanitizer build).
        const size_t at = r.out.find("rewind history: ");
        long states = 0, frames = 0;
        double kib = 0;
        const bool kept = at != std::string::npos &&
                          std::sscanf(r.out.c_str() + at, "rewind history: %ld states  %lf KiB  %ld frames", &states,
                                      &kib, &frames) == 3;
        EXPECT_EQ(kept, c.kept) << r.out;
        if (!kept) continue;
        // At least the minutes asked (or all that was played), forgotten in groups of 20 states of 30 frames.
        EXPECT_GE(frames, c.maxFrames);
        EXPECT_LT(frames, c.maxFrames + 600);
        EXPECT_GE(states, frames / 30);
    }
}

}  // namespace
}  // namespace lumbra::test
