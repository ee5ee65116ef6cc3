// File > Recent without a window: the order of the list, its stored form, and which opens are recorded.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "settings/ini.h"

#include "emu_fixture.h"
#include "desktop/recent_files.h"

namespace lumbra::test {
namespace {

using Names = std::vector<std::string>;

TEST(RecentFiles, NewestFirstWithoutDuplicatesAndAtMostFive) {
    const struct {
        Names before;
        std::string opened;
        Names after;
    } cases[] = {
        {{}, "a", {"a"}},
        {{"a", "b"}, "c", {"c", "a", "b"}},
        {{"a", "b", "c"}, "b", {"b", "a", "c"}},                 // opened again: moves to the front, once
        {{"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},  // the oldest drops off
        {{"a", "b", "c", "d", "e"}, "e", {"e", "a", "b", "c", "d"}},
        {{"a", "b", "c", "d", "e"}, "a", {"a", "b", "c", "d", "e"}},
    };
    for (const auto& c : cases) EXPECT_EQ(recent::WithNewest(c.before, c.opened), c.after) << c.opened;
    EXPECT_EQ(recent::Without({"a", "b", "c"}, "b"), (Names{"a", "c"}));
    EXPECT_EQ(recent::Without({"a"}, "z"), (Names{"a"}));
}

TEST(RecentFiles, AnyFileNameRoundTripsThroughTheSettingsFile) {
    TempDir home;
    const Ini ini(home.path().string());
    const Names names = {
        "/home/ana/roms/Block Catch.nes",
        " leading and trailing blanks\t",
        "line\nbreak\rand tab\tinside",
        "100% \"quoted\" 'name'",
        "/j\xC3\xBCrgen/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.nes",  // UTF-8
        "/latin1/caf\xE9\xFF.nes",                                    // not UTF-8 at all
    };
    recent::Write(ini, names);  // five at most: the sixth is not stored
    EXPECT_EQ(recent::Read(ini), Names(names.begin(), names.begin() + 5));
    recent::Write(ini, {names[5], "/" + std::string(300, 'x') + "=[;].nes"});
    EXPECT_EQ(recent::Read(ini), (Names{names[5], "/" + std::string(300, 'x') + "=[;].nes"}));

    // Plain names are stored as they are; only what the file cannot hold is escaped.
    EXPECT_EQ(recent::Encode("/home/ana/Block Catch.nes"), "/home/ana/Block Catch.nes");
    EXPECT_EQ(recent::Encode(" a%b\n"), "%20a%25b%0A");
    EXPECT_EQ(recent::Decode("%4"), "%4");  // a "%" without two hex digits is kept
    EXPECT_EQ(recent::Decode("%zz%41"), "%zzA");
    EXPECT_EQ(ini.ReadSetting(recent::kSection, "File3"), "");  // keys beyond the list are emptied
    // A fresh file holds only the keys of the list.
    TempDir fresh;
    recent::Write(Ini(fresh.path().string()), {"/only"});
    const auto bytes = ReadFile(fresh.file("lumbra32.ini"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Recent]\r\nFile1=/only\r\n");
}

TEST(RecentFiles, ReadSkipsEmptyAndRepeatedEntriesAndSurvivesAnUnreadableFile) {
    TempDir home;
    const Ini ini(home.path().string());
    EXPECT_TRUE(recent::Read(ini).empty());  // no settings file
    home.WriteText("lumbra32.ini",
                   "[Options]\r\nFile1=/not/this\r\n[Recent]\r\nFile1=/a\r\nFile2=\r\nfile3=/a\r\nFile4=/b\r\n"
                   "File6=/too/far\r\n");
    EXPECT_EQ(recent::Read(ini), (Names{"/a", "/b"}));

    TempDir other;
    std::filesystem::create_directory(other.file("lumbra32.ini"));  // cannot be read
    Ini unreadable(other.path().string());
    bool failed = false;
    unreadable.SetReadFailureHandler([&] { failed = true; });
    EXPECT_TRUE(recent::Read(unreadable).empty());
    EXPECT_FALSE(failed);
}

TEST(RecentFiles, RememberAndForgetKeepTheStoredList) {
    TempDir home;
    const Ini ini(home.path().string());
    for (const char* name : {"/a", "/b", "/a", "/c"}) recent::Remember(ini, name);
    EXPECT_EQ(recent::Read(ini), (Names{"/c", "/a", "/b"}));
    recent::Forget(ini, "/a");
    EXPECT_EQ(recent::Read(ini), (Names{"/c", "/b"}));
    EXPECT_EQ(recent::AbsoluteName("/x/y.nes"), "/x/y.nes");
    EXPECT_EQ(recent::AbsoluteName("y.nes"), (std::filesystem::current_path() / "y.nes").string());
}

// The toolkit hears of each image the Open command read, and of no failed one.
TEST(RecentFiles, ProgramsWritingAtOnceDropNoEntryAndNoSetting) {
    // Five programs at once, each opening its own cartridge and storing its own setting again and again:
    // at the end every name is in the list once and every program's last setting is there.
    TempDir dir;
    const Ini ini(dir.path().string());
    constexpr int kPrograms = 5, kRounds = 30;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char c;
            (void)::read(go[0], &c, 1);  // all start together, when the pipe is closed
            for (int round = 0; round < kRounds; ++round) {
                recent::Remember(ini, "/games/program" + std::to_string(p) + ".nes");
                ini.WriteSetting("Options", "Program" + std::to_string(p), std::to_string(round));
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Names files = recent::Read(ini);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Names{"/games/program0.nes", "/games/program1.nes", "/games/program2.nes",
                            "/games/program3.nes", "/games/program4.nes"}));
    for (int p = 0; p < kPrograms; ++p)
        EXPECT_EQ(ini.ReadSetting("Options", "Program" + std::to_string(p)), std::to_string(kRounds - 1)) << p;
}

TEST_F(EmuTest, OpenTellsTheToolkitWhichImageItRead) {
    Boot();
    obs.stopAfterFrames = 1;
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
    ASSERT_EQ(tk.opened.size(), 1u);
    EXPECT_EQ(tk.opened[0], home.file("game.nes"));
    tk.fileAnswers.push_back(FileChoice{home.file("missing.nes"), "missing.nes"});
    emu->MenuOpen();
    EXPECT_EQ(tk.opened.size(), 1u);
}

}  // namespace
}  // namespace lumbra::test
