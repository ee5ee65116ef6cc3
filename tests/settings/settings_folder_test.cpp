// Where the settings file and the snapshot live, and the user's configuration folder made at the first write.
#include "settings/settings_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "fixtures.h"
#include "settings/ini.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Source = SettingsFolder::Source;

// Returns the permission bits with set-user-ID, set-group-ID and sticky kept and the file type
// masked off, so a folder made 0700 compares equal to 0700. A path that cannot be examined gives
// 0, which has no group or other bits either, so a check against 0077 means something only once
// the folder is known to exist.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A program folder in one of three states. The write bits are judged for root too, so 0555 is read-only
// here even when the tests run as root.
enum class Program { Writable, ReadOnly, ReadOnlyWithIni };

// One row of the table: home, program, xdg and userHome are the inputs, source and under the
// expected outcome. createOnWrite has no column because the test derives it from source.
struct ChoiceCase {
    const char* name;
    const char* home;
    Program program;
    const char* xdg;       // XDG_CONFIG_HOME: "" unset, "REL" a relative path, "ABS" an absolute folder
    bool userHome;         // whether a home folder is known
    Source source;
    const char* under;     // expected path, relative to: "home", "program", "xdg", "user"
};

class SettingsFolderChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Builds the program folder on disk for real, since its write bits and its contents take part in
// the choice. The xdg and user folders are only named, never made, so the expected paths must come
// out for folders that do not exist yet.
TEST_P(SettingsFolderChoice, PicksTheFolder) {
    const ChoiceCase& c = GetParam();
    TempDir base;
    const fs::path program = base.path() / "bin", xdg = base.path() / "xdg", user = base.path() / "user";
    fs::create_directories(program);
    // The file goes in before the write bits are taken away, because an ordinary user cannot
    // create one in a 0555 folder.
    if (c.program == Program::ReadOnlyWithIni) base.WriteText("bin/lumbra32.ini", "");
    if (c.program != Program::Writable) ::chmod(program.c_str(), 0555);

    FolderContext context{program.string(), "", c.userHome ? user.string() : ""};
    if (std::string(c.xdg) == "ABS") context.xdgConfigHome = xdg.string();
    if (std::string(c.xdg) == "REL") context.xdgConfigHome = "relative/config";
    const SettingsFolder got = ChooseSettingsFolder(c.home, context);
    ::chmod(program.c_str(), 0755);  // so that the folder can be removed

    // Turns the row's word into a full path: "xdg" becomes <base>/xdg/lumbra32 and "user" becomes
    // <base>/user/.config/lumbra32, while "home" and "program" are used without a subfolder. A
    // misspelt word leaves want empty, and the comparison then fails.
    const std::string under = c.under;
    std::string want;
    if (under == "home") want = c.home;
    if (under == "program") want = program.string();
    if (under == "xdg") want = (xdg / "lumbra32").string();
    if (under == "user") want = (user / ".config" / "lumbra32").string();
    EXPECT_EQ(got.path, want);
    EXPECT_EQ(got.source, c.source);
    // Only the user's configuration folder may be made at a write; a folder from --home or the
    // program's own folder is used as it is.
    EXPECT_EQ(got.createOnWrite, c.source == Source::UserConfig);
}

// The rows go down the order of precedence: the given home, a program folder that is writable or
// already holds the file, an absolute XDG_CONFIG_HOME, .config in the user's home, and the program
// folder again when nothing else is left. Each name becomes part of the test's name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFolderChoice,
    ::testing::Values(
        ChoiceCase{"HomeWinsOverEverything", "/some/where", Program::ReadOnlyWithIni, "ABS", true, Source::Home,
                   "home"},
        ChoiceCase{"WritableProgramFolder", "", Program::Writable, "ABS", true, Source::ProgramFolder, "program"},
        ChoiceCase{"ReadOnlyProgramFolderHoldingTheFile", "", Program::ReadOnlyWithIni, "ABS", true,
                   Source::ProgramFolder, "program"},
        ChoiceCase{"ReadOnlyProgramFolderUsesXdgConfigHome", "", Program::ReadOnly, "ABS", true, Source::UserConfig,
                   "xdg"},
        ChoiceCase{"WithoutXdgConfigHomeTheHomesConfig", "", Program::ReadOnly, "", true, Source::UserConfig, "user"},
        ChoiceCase{"RelativeXdgConfigHomeIsIgnored", "", Program::ReadOnly, "REL", true, Source::UserConfig, "user"},
        ChoiceCase{"NoHomeAtAllStaysInTheProgramFolder", "", Program::ReadOnly, "", false, Source::ProgramFolder,
                   "program"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFolder, DescriptionNamesThePathAndWhy) {
    EXPECT_EQ(DescribeSettingsFolder({"/h/.config/lumbra32", Source::UserConfig, true}),
              "settings folder: /h/.config/lumbra32 (the user's configuration folder)");
    EXPECT_EQ(DescribeSettingsFolder({"/x", Source::Home, false}), "settings folder: /x (given with --home)");
}

TEST(SettingsFolder, MakeUserFolderCreatesTheMissingFoldersPrivate) {
    TempDir base;
    const fs::path target = base.path() / "a" / "b" / "lumbra32";
    ASSERT_TRUE(MakeUserFolder(target.string()));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(ModeOf(target) & 0077, 0u) << "no access for group or others";
    // The folders made on the way are held to the same privacy as the last one.
    EXPECT_EQ(ModeOf(base.path() / "a") & 0077, 0u);
    EXPECT_TRUE(MakeUserFolder(target.string())) << "an existing folder is fine";

    base.WriteText("plain", "x");
    EXPECT_FALSE(MakeUserFolder((base.path() / "plain").string())) << "a file in the way";
    // Here a regular file stands where a parent folder is needed, so the failure comes from
    // creating the path and not from its last part.
    EXPECT_FALSE(MakeUserFolder((base.path() / "plain" / "below").string()));
}

TEST(SettingsFolder, WritableFolderNeedsTheWriteAndSearchBits) {
    TempDir base;
    const std::string dir = base.path().string();
    struct Case {
        mode_t mode;
        bool writable;
    };
    // 0500 lacks the write bit and 0600 the search bit; creating a file in a folder takes both, so
    // either one missing means not writable.
    for (const Case c : {Case{0700, true}, Case{0500, false}, Case{0600, false}, Case{0755, true}}) {
        ::chmod(dir.c_str(), c.mode);
        EXPECT_EQ(FolderIsWritable(dir), c.writable) << std::oct << c.mode;
    }
    ::chmod(dir.c_str(), 0700);
    // The folder has its write bit back by now, so the file can be made in it.
    EXPECT_FALSE(FolderIsWritable(base.WriteText("file", "x"))) << "not a folder";
    EXPECT_FALSE(FolderIsWritable((base.path() / "absent").string()));
}

TEST(SettingsFolder, IniMakesItsFolderAtTheFirstWriteOnlyWhenAsked) {
    TempDir base;
    const fs::path folder = base.path() / "config" / "lumbra32";

    const Ini plain(folder.string());
    plain.WriteSetting("Options", "Frameskip", "2");
    EXPECT_FALSE(fs::exists(folder)) << "a folder given by the user is not made";

    const Ini user(folder.string(), true);
    EXPECT_EQ(user.ReadSetting("Options", "Frameskip"), "");
    EXPECT_FALSE(fs::exists(folder)) << "reading makes nothing";
    user.WriteSetting("Options", "Frameskip", "2");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(user.ReadSetting("Options", "Frameskip"), "2");
}

}  // namespace
}  // namespace lumbra
