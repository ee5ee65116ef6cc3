// The settings of rewind's history through the program: kept without a window only when asked, for as many
// minutes as asked.
#include <gtest/gtest.h>

#include <regex>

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
        std::smatch m;
        const bool kept = std::regex_search(r.out, m, std::regex("rewind history: (\\d+) states  [0-9.]+ KiB  (\\d+) frames"));
        EXPECT_EQ(kept, c.kept) << r.out;
        if (!kept) continue;
        const long frames = std::stol(m[2]);
        // At least the minutes asked (or all that was played), forgotten in groups of 20 states of 30 frames.
        EXPECT_GE(frames, c.maxFrames);
        EXPECT_LT(frames, c.maxFrames + 600);
        EXPECT_GE(std::stol(m[1]), frames / 30);
    }
}

}  // namespace
}  // namespace lumbra::test
