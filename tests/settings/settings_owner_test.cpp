// Whose a replaced settings file is, when the user who saves it may write it but does not own it. Run as a
// user who is not root: the test forks, and the child drops to user 4242 (no account is needed for that)
// before it saves a setting. Only the superuser can set such files up, so the test skips for anyone else.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures.h"
#include "settings/ini.h"

namespace fs = std::filesystem;

namespace lumbra::test {
namespace {

constexpr uid_t kUser = 4242;
constexpr gid_t kUsersGroup = 4242;
constexpr gid_t kSharedGroup = 4343;

std::string Text(const std::string& path) {
    const auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SettingsOwner, AFileOfAnotherUserBecomesTheSaversWithItsGroupAndModeWherePossible) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of other users";
    const struct {
        const char* what;
        gid_t fileGroup;
        mode_t fileMode;
        bool inSharedGroup;   // the saving user is a member of kSharedGroup
        mode_t folderMode;
        bool stored;
        uid_t owner;          // after the save
        gid_t group;
        mode_t mode;
    } cases[] = {
        {"root:root 0666", 0, 0666, false, 0777, true, kUser, kUsersGroup, 0666},
        {"root:shared 0660, a member of shared", kSharedGroup, 0660, true, 0777, true, kUser, kSharedGroup, 0660},
        // The group cannot be kept: its bits are narrowed to what others may do, so nobody gains access.
        {"root:shared 0676, not a member", kSharedGroup, 0676, false, 0777, true, kUser, kUsersGroup, 0666},
        {"root:root 0644, not writable", 0, 0644, false, 0777, false, 0, 0, 0644},
        // A sticky folder (as /tmp) lets no one replace another's file: nothing is stored, the old file stays.
        {"root:root 0666 in a sticky folder", 0, 0666, false, 01777, false, 0, 0, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = dir.WriteText("lumbra32.ini", "[Options]\nTurn=old\n");
        ASSERT_EQ(::chown(file.c_str(), 0, c.fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const gid_t groups[] = {kSharedGroup};
            const bool dropped = ::setgroups(c.inSharedGroup ? 1 : 0, groups) == 0 &&
                                 ::setresgid(kUsersGroup, kUsersGroup, kUsersGroup) == 0 &&
                                 ::setresuid(kUser, kUser, kUser) == 0;
            if (!dropped) ::_exit(2);
            Ini(dir.path().string()).WriteSetting("Options", "Turn", "new");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        EXPECT_EQ(Text(file), c.stored ? "[Options]\nTurn=new\n" : "[Options]\nTurn=old\n");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // Nothing but the settings file and its lock file is left in the folder.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "lumbra32.ini" || name == "lumbra32.ini.lock") << name;
        }
        ::chmod(dir.path().c_str(), 0700);
    }
}

}  // namespace
}  // namespace lumbra::test
