// Replacing files (settings, RAM dumps, snapshots) and opening the files a user names, on real files.
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs ReplaceFile, OpenRegularFile and OpenForWriting on real files, links, FIFOs and device
// nodes, and checks the outcome through the file system itself. Small helpers read back the
// content, the mode and the sorted folder listing; the listing is what reveals a temporary file
// left behind after a success or a failure. Some tests change process-wide state around the call,
// namely the umask, the file-size limit and the SIGXFSZ handler, so the order of saving, changing
// and restoring has to be kept.
std::string Text(const std::string& path) {
    const auto b = test::ReadFile(path);
    return std::string(b.begin(), b.end());
}

// Uses lstat so that a symbolic link reports itself and not its target, which the S_ISLNK checks
// depend on. The result mixes file type and permission bits, so callers mask with 07777 to compare
// permissions; 0 means the path could not be examined.
mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The iterator promises no order, so the names are sorted to be comparable with a literal list.
// Dot files are included, which is how leftover temporaries show up; subfolders appear by name but
// are not entered.
std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The process id of a child that has already ended: no process runs under it now.
pid_t DeadPid() {
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which could otherwise print test output twice.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // By now waitpid has reaped the child. Until then it would remain a zombie whose id still
    // counts as existing.
    return pid;
}

TEST(ReplaceFile, KeepsTheModeAndGivesANewFileTheDefault) {
    TempDir dir;
    const std::string file = dir.WriteText("a.ini", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(file, "new"));
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(Mode(file) & 07777, 0640u);

    // A fixed umask makes the result independent of the caller's. 022 removes only group and other
    // write permission, which 0644 lacks anyway, whereas 077 could cut it to 0600.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ReplaceFile(dir.file("b.ini"), "fresh", {.newFileMode = 0644}));
    ::umask(mask);
    EXPECT_EQ(Mode(dir.file("b.ini")) & 07777, 0644u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.ini", "b.ini"}));
}

TEST(ReplaceFile, KeepsTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file owned by someone else";
    TempDir dir;
    const std::string file = dir.WriteText("a.ini", "old");
    // Both ids differ from the superuser's 0, so a new file put in place without restoring its
    // owner would be noticed. Numeric ids need no matching account.
    ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
    ASSERT_TRUE(ReplaceFile(file, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

TEST(ReplaceFile, LeavesAFileWithoutWritePermissionAlone) {
    // The superuser could write it, so the rule is the file's own bits: no write bit, no replacement.
    TempDir dir;
    const std::string file = dir.WriteText("a.ini", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(ReplaceFile(file, "new"));
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(Mode(file) & 07777, 0444u);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.ini"});
}

// The write has to travel from chain.ini through link.ini to real/a.ini. Renaming a new file over
// the name given would turn the link into a regular file and leave the target old, so both the
// link types and the target's content are checked.
TEST(ReplaceFile, WritesThroughASymbolicLinkToItsTarget) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string target = dir.WriteText("real/a.ini", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink("real/a.ini", dir.path() / "link.ini");      // relative to the link's folder
    fs::create_symlink(dir.path() / "link.ini", dir.path() / "chain.ini");  // a link to the link
    ASSERT_TRUE(ReplaceFile(dir.file("chain.ini"), "new"));
    EXPECT_TRUE(S_ISLNK(Mode(dir.file("link.ini"))));
    EXPECT_TRUE(S_ISLNK(Mode(dir.file("chain.ini"))));
    EXPECT_EQ(Text(target), "new");
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    // A dangling link creates its target; a loop is refused.
    fs::create_symlink("real/b.ini", dir.path() / "dangling.ini");
    ASSERT_TRUE(ReplaceFile(dir.file("dangling.ini"), "b"));
    EXPECT_EQ(Text(dir.file("real/b.ini")), "b");
    // The two links name each other, so following them never arrives at a file.
    fs::create_symlink("loop2", dir.path() / "loop1");
    fs::create_symlink("loop1", dir.path() / "loop2");
    EXPECT_FALSE(ReplaceFile(dir.file("loop1"), "x"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"chain.ini", "dangling.ini", "link.ini", "loop1", "loop2", "real"}));
}

TEST(ReplaceFile, RemovesTheStaleTemporariesOfItsTargetOnly) {
    TempDir dir;
    const std::string file = dir.WriteText("a.ini", "old");
    const std::string dead = std::to_string(DeadPid()), live = std::to_string(::getpid());
    // Each of these misses one condition for removal, in turn: a dead process id, the target's own
    // name, the numeric part, and an ending of exactly .tmp.
    const std::vector<std::string> kept = {
        ".a.ini." + live + "-0-1.tmp",   // a writer still running owns it
        ".b.ini." + dead + "-0-1.tmp",   // another file's
        ".a.ini.notes.tmp",              // not our pattern
        ".a.ini." + dead + "-0-1.tmp~",
    };
    for (const auto& name : kept) dir.WriteText(name, "x");
    // This name and the next meet every condition; their numbers differ in length, so the match
    // can't rely on single digits.
    dir.WriteText(".a.ini." + dead + "-3-777.tmp", "half");
    dir.WriteText(".a.ini." + dead + "-12-9.tmp", "half");
    ASSERT_TRUE(ReplaceFile(file, "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("a.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
}

// Root ignores permissions, so the write is made to fail with a file-size limit.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string file = dir.WriteText("ram.bin", "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process may raise that again up to
    // the hard limit. The 2048 bytes written below exceed 1000, so the write can't complete.
    small.rlim_cur = 1000;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of a signal
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are stored and checked after the limit is lifted, since it applies to every file
    // this process writes, including a test log redirected to a file.
    const bool replaced = ReplaceFile(file, std::string(2048, 'r'));
    const bool created = ReplaceFile(dir.file("new.bin"), std::string(2048, 'r'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(created);
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"ram.bin"});  // no half file, no empty file
}

TEST(ReplaceFile, SpecialFilesAreWrittenIntoOnlyWhenAskedAndNeverWaitedFor) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReplaceFile(fifo, "x"));                                     // settings: left alone
    EXPECT_FALSE(ReplaceFile(fifo, "x", {.writeIntoSpecialFiles = true}));   // no reader: fails at once
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
    {
        // O_NONBLOCK lets the read end open at once although no writer exists yet. With it open,
        // the writer's open can succeed, and the few bytes fit in the pipe's buffer, so one thread
        // can write first and read afterwards.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_TRUE(ReplaceFile(fifo, "through", {.writeIntoSpecialFiles = true}));
        char buf[16] = {};
        EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
        EXPECT_STREQ(buf, "through");
        ::close(reader);
    }
    EXPECT_TRUE(ReplaceFile("/dev/null", "x", {.writeIntoSpecialFiles = true}));
    // Still a character device: the data went into the node, and no regular file took its place.
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
    // On Linux this device opens normally but fails each write with ENOSPC, so the error must be
    // noticed at the write. Systems without it skip the check.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(ReplaceFile("/dev/full", "x", {.writeIntoSpecialFiles = true}));
    }
    fs::create_directory(dir.path() / "folder");
    // The option does not extend to directories.
    EXPECT_FALSE(ReplaceFile(dir.file("folder"), "x", {.writeIntoSpecialFiles = true}));
    EXPECT_FALSE(ReplaceFile("", "x"));
    EXPECT_FALSE(ReplaceFile(dir.file("no/such/folder/a.bin"), "x"));
}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaits) {
    TempDir dir;
    EXPECT_TRUE(OpenRegularFile(dir.WriteText("a.nes", "NES")));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // An ordinary blocking open would hang here, because no process has the write end open.
    EXPECT_FALSE(OpenRegularFile(dir.file("fifo")));
    EXPECT_FALSE(OpenRegularFile("/dev/zero"));
    EXPECT_FALSE(OpenRegularFile(dir.path().string()));
    EXPECT_FALSE(OpenRegularFile(dir.file("missing")));
    // A stream for writing opens a FIFO only when someone reads it.
    EXPECT_FALSE(OpenForWriting(dir.file("fifo")));
    EXPECT_TRUE(OpenForWriting(dir.file("trace.txt")));
}

}  // namespace
}  // namespace lumbra
