// What the program says about itself: its version, and the settings folder --help names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

TEST(ProgramInfo, VersionIsOneLineWithTheProjectsVersion) {
    for (const auto& args : {std::vector<std::string>{"--version"}, {"--headless", "--version"},
                             {"game.nes", "--frames", "x", "--version"}}) {
        const auto r = RunProgram(Lumbra32(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("lumbra32 ") + LUMBRA_VERSION_NUMBER, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(ProgramInfo, HelpListsVersionAndNamesTheSettingsFolderInUse) {
    TempDir home;
    const auto r = RunProgram(Lumbra32(), {"--home", home.path().string(), "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("  --version "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nsettings folder: " + home.path().string() + " (given with --home)\n"), std::string::npos)
        << r.out;
    // Without --home: the program's folder here, since the build folder may be written.
    const auto plain = RunProgram(Lumbra32(), {"--help"});
    EXPECT_NE(plain.out.find("(the program's folder)"), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace lumbra::test
