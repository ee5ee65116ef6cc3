// The settings file on real files in a fresh temporary folder.
#include "settings/ini.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class IniTest : public ::testing::Test {
protected:
    std::string File() const { return dir.file("lumbra32.ini"); }
    void Put(const std::string& text) const { dir.WriteText("lumbra32.ini", text); }
    std::optional<std::string> Content() const {
        if (!fs::exists(File())) return std::nullopt;
        const std::vector<uint8_t> b = test::ReadFile(File());
        return std::string(b.begin(), b.end());
    }
    // Names in the folder other than the settings file (left-over temporary files).
    // Files beside the settings file other than it and its lock file (which stays, empty, once made).
    std::vector<std::string> Strays() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "lumbra32.ini" && e.path().filename() != "lumbra32.ini.lock")
                out.push_back(e.path().filename().string());
        return out;
    }

    TempDir dir;
    // Counts the failed reads that reach the failure handler (the front end ends the program there).
    int failures = 0;
    Ini ini = [this] {
        Ini i{dir.path().string()};
        i.SetReadFailureHandler([this] { ++failures; });
        return i;
    }();
};

TEST_F(IniTest, PathIsTheFolderPlusTheFileName) {
    EXPECT_EQ(ini.path(), (dir.path() / "lumbra32.ini").string());
}

TEST_F(IniTest, MissingFileReadsEmptyWithoutMessageAndCreatesNothing) {
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "");
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(Content());
}

// A hand-written file: mixed case, blanks, quotes, comments, CRLF and LF lines, duplicates.
const char* const kHandWritten =
    "; Lumbra 32 settings\r\n"
    "orphan=before any section\n"
    "[Other]\r\n"
    "Resolution=320x200\r\n"
    "\r\n"
    "  [  options  ]  \r\n"
    "RESOLUTION = 640x480   \r\n"
    "doubble buffer=Uses\n"
    "Use Mask=\"  Nope  \"\r\n"
    "Dirty Retangle='Uses'\r\n"
    "CPU Cycles=\t100\t\r\n"
    ";Frameskip=3\r\n"
    "FrameSKIP=2\r\n"
    "Frameskip=4\r\n"
    "NoEquals\r\n"
    "Quote=\"abc'\r\n"
    "Empty=\r\n"
    "Inner=a = b\r\n"
    "\r\n"
    "; the next section repeats a name: only the first one counts\r\n"
    "[Options]\r\n"
    "Late=hidden\r\n";

TEST_F(IniTest, ReadsAHandWrittenFileAsTheProfileReadDoes) {
    Put(kHandWritten);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Options", "Resolution", "640x480"},     // section and key without regard to case, blanks trimmed
        {"OPTIONS", "Doubble Buffer", "Uses"},    // an LF-only line
        {"Options", "Use Mask", "  Nope  "},      // one pair of quotes removed, the blanks inside kept
        {"Options", "Dirty Retangle", "Uses"},    // single quotes too
        {"Options", "CPU Cycles", "100"},         // tabs are blanks
        {"Options", "FrameSkip", "2"},            // the comment is skipped, the first of two keys wins
        {"Options", "Quote", "\"abc'"},           // quotes that do not match stay
        {"Options", "Empty", ""},
        {"Options", "Inner", "a = b"},            // the value runs from the first "="
        {"Options", "NoEquals", ""},
        {"Options", "Late", ""},                  // in the second section of the same name: not seen
        {"Options", "orphan", ""},                // before any section
        {"Other", "resolution", "320x200"},
        {" Options ", "  Resolution ", "640x480"},  // the names asked for are trimmed like the stored ones
        {"Missing", "Resolution", ""},
        {"Options", "", ""},
        {"", "Resolution", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadSetting(c.section, c.key), c.expected) << c.section << " / " << c.key;
    EXPECT_EQ(failures, 0);
}

TEST_F(IniTest, ValuesAreCutTo79Characters) {
    const std::string v79(79, 'x');
    // B is one character too long. C holds 81 characters between its quotes: cut first, it would
    // lose the closing quote and keep the opening one.
    Put("[Options]\r\nA=" + v79 + "\r\nB=" + v79 + "y\r\nC=\"" + v79 + "yz\"\r\nD=" + std::string(300, 'q') + "\r\n");
    EXPECT_EQ(ini.ReadSetting("Options", "A"), v79);
    EXPECT_EQ(ini.ReadSetting("Options", "B"), v79);
    EXPECT_EQ(ini.ReadSetting("Options", "C"), v79);  // quotes removed first, then cut
    EXPECT_EQ(ini.ReadSetting("Options", "D"), std::string(79, 'q'));
}

TEST_F(IniTest, NothingIsCached) {
    Put("[Options]\r\nCPU Cycles=90\r\n");
    EXPECT_EQ(ini.ReadSetting("Options", "CPU Cycles"), "90");
    // The file changes behind the back of the same Ini object, and the next read must see it:
    // first 90, then 100, then nothing once the file is gone.
    Put("[Options]\r\nCPU Cycles=100\r\n");
    EXPECT_EQ(ini.ReadSetting("Options", "CPU Cycles"), "100");
    fs::remove(File());
    EXPECT_EQ(ini.ReadSetting("Options", "CPU Cycles"), "");
}

// Each write, from the file before (nothing: no file) to the exact bytes after.
struct WriteCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::optional<std::string> before;
    std::string section, key, value;
    // Nothing here means that a refused write must not even create the file.
    std::optional<std::string> after;
};

// Takes the folder and helpers from IniTest and the current case from the parameter interface.
class IniWriteTest : public IniTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, WritesExactlyTheseBytes) {
    const WriteCase& c = GetParam();
    if (c.before) Put(*c.before);
    ini.WriteSetting(c.section, c.key, c.value);
    EXPECT_EQ(Content(), c.after);
    EXPECT_TRUE(Strays().empty());
    EXPECT_EQ(failures, 0);
}

// Has a comment, blanks around "=" and an empty line at its end. It must come back unchanged in
// front of the new section, so lines of others are not tidied up.
const std::string kOther = "; mine\r\n[Other]\r\nx = 1 \r\n\r\n";

// A new key goes right after the last key of its section, so "; about Other" stays with the
// section it describes. A replaced line keeps its own line end, while a new one gets CRLF; a last
// line without an end, or with a lone CR, is completed first so that two lines do not run
// together. In the last case the length 3 is given because the NUL would end the text, and the
// literal is split because "\02" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"CreatesTheFile", std::nullopt, "Options", "Resolution", "512x480",
                  "[Options]\r\nResolution=512x480\r\n"},
        WriteCase{"AppendsTheSectionAtTheEnd", kOther, "Options", "Frameskip", "2",
                  kOther + "[Options]\r\nFrameskip=2\r\n"},
        WriteCase{"AppendsTheKeyAfterTheLastKeyOfItsSection",
                  "[Options]\r\nA=1\r\n\r\n; about Other\r\n[Other]\r\nB=2\r\n", "options", "Use Mask", "Uses",
                  "[Options]\r\nA=1\r\nUse Mask=Uses\r\n\r\n; about Other\r\n[Other]\r\nB=2\r\n"},
        WriteCase{"AppendsRightAfterAnEmptySectionLine", "[Options]\r\n; none yet\r\n", "Options", "A", "1",
                  "[Options]\r\nA=1\r\n; none yet\r\n"},
        WriteCase{"ReplacesInPlaceKeepingSpellingAndLineEnd", "[Options]\nFrameskip = 0  \nNext=1\n", "Options",
                  "FrameSkip", "3", "[Options]\nFrameskip=3\nNext=1\n"},
        WriteCase{"ReplacesOnlyTheFirstOfTwoKeys", "[Options]\r\nA=1\r\nA=2\r\n", "Options", "a", "9",
                  "[Options]\r\nA=9\r\nA=2\r\n"},
        WriteCase{"WritesIntoTheFirstOfTwoSections", "[Options]\r\nA=1\r\n[Options]\r\nB=2\r\n", "Options", "B",
                  "3", "[Options]\r\nA=1\r\nB=3\r\n[Options]\r\nB=2\r\n"},
        WriteCase{"NewLinesEndWithCrLfInAnLfFile", "[Options]\nA=1\n", "Options", "B", "2",
                  "[Options]\nA=1\nB=2\r\n"},
        WriteCase{"GivesAnUnterminatedLastLineItsLineEnd", "[Options]\r\nA=1", "Options", "B", "2",
                  "[Options]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"CompletesALoneCrAtTheEnd", "[Options]\r\nA=1\r", "Options", "B", "2",
                  "[Options]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"ReplacesAnUnterminatedLastLine", "[Options]\r\nA=1", "Options", "A", "22",
                  "[Options]\r\nA=22"},
        WriteCase{"StoresTheValueAsGiven", "[Options]\r\n", "Options", "Skin", " \"C:\\a b\" ",
                  "[Options]\r\nSkin= \"C:\\a b\" \r\n"},
        WriteCase{"KeyBeforeAnySectionIsNotTheSectionsKey", "A=1\r\n", "Options", "A", "2",
                  "A=1\r\n[Options]\r\nA=2\r\n"},
        // Refused: nothing that could break other lines is written.
        WriteCase{"RefusesALineBreakInTheValue", "[Options]\r\nA=1\r\n", "Options", "A", "2\r\n[Evil]",
                  "[Options]\r\nA=1\r\n"},
        WriteCase{"RefusesAnEqualsSignInTheKey", "[Options]\r\nA=1\r\n", "Options", "A=x", "2",
                  "[Options]\r\nA=1\r\n"},
        WriteCase{"RefusesAKeyThatWouldBeAComment", std::nullopt, "Options", ";A", "2", std::nullopt},
        WriteCase{"RefusesAKeyThatWouldBeASection", std::nullopt, "Options", "[A]", "2", std::nullopt},
        WriteCase{"RefusesABracketInTheSection", std::nullopt, "Opt]ions", "A", "2", std::nullopt},
        WriteCase{"RefusesAnEmptyKey", std::nullopt, "Options", "  ", "2", std::nullopt},
        WriteCase{"RefusesANul", std::nullopt, "Options", "A", std::string("1\0" "2", 3), std::nullopt}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(IniTest, FrameskipWrittenIsFrameSkipRead) {
    // The key is written with a small "s" and read with a capital one; the two meet only because
    // keys are compared without regard to case.
    ini.WriteSetting("Options", "Frameskip", "2");
    EXPECT_EQ(ini.ReadSetting("Options", "FrameSkip"), "2");
}

TEST_F(IniTest, TheSixKeysOfTheOptionsDialogEachGetTheirLine) {
    const char* const keys[][2] = {{"Doubble Buffer", "Uses"}, {"Use Mask", "Nope"}, {"Dirty Retangle", "Uses"},
                                   {"Resolution", "640x480"},  {"Frameskip", "2"},   {"CPU Cycles", "90"}};
    for (int round = 0; round < 2; ++round)  // the second round replaces every value in place
        for (const auto& k : keys) ini.WriteSetting("Options", k[0], k[1]);
    // Twelve writes leave six lines, in the order of their first writing, so the second round
    // added nothing.
    EXPECT_EQ(Content(),
              "[Options]\r\nDoubble Buffer=Uses\r\nUse Mask=Nope\r\nDirty Retangle=Uses\r\nResolution=640x480\r\n"
              "Frameskip=2\r\nCPU Cycles=90\r\n");
    for (const auto& k : keys) EXPECT_EQ(ini.ReadSetting("Options", k[0]), k[1]);
}

// The literal is split before its "a" because that letter is a hex digit and would be drawn into
// the escape in front of it.
TEST_F(IniTest, Latin1BytesRoundTripUnchanged) {
    // "Été Ça" and a byte of every high value: the file is ANSI text, carried as bytes.
    std::string value = "\xC9t\xE9 \xC7" "a ";
    for (int b = 0x80; b <= 0xFF; ++b) value += static_cast<char>(b);
    ini.WriteSetting("Options", "Skin", value);
    // The value is 7 + 128 = 135 bytes long. All of them are stored, as the next check confirms,
    // and the limit of 79 applies on reading.
    EXPECT_EQ(ini.ReadSetting("Options", "Skin"), value.substr(0, 79));
    EXPECT_EQ(Content(), "[Options]\r\nSkin=" + value + "\r\n");
    // Non-ASCII names match byte for byte only: case folding is ASCII.
    ini.WriteSetting("Options", "Caf\xE9", "1");
    // The ASCII letters are folded and the byte E9 is the same in both names.
    EXPECT_EQ(ini.ReadSetting("OPTIONS", "CAF\xE9"), "1");
    // C9 is the capital form of E9 in Latin-1, but bytes above 7F are not folded, so this is
    // another key.
    EXPECT_EQ(ini.ReadSetting("Options", "Caf\xC9"), "");
}

TEST_F(IniTest, AFolderInPlaceOfTheFileIsAReadError) {
    fs::create_directory(File());
    EXPECT_TRUE(ini.ReadValue("Options", "Resolution").failed);
    EXPECT_EQ(failures, 0) << "a read that returns its status calls no handler";
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "");
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Ini(dir.path().string()).ReadSetting("Options", "Resolution"), "") << "no handler: read as empty";
}

TEST_F(IniTest, AFileWithoutReadPermissionIsAReadError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permission bits say";
    Put("[Options]\r\nResolution=512x480\r\n");
    ASSERT_EQ(::chmod(File().c_str(), 0), 0);
    EXPECT_TRUE(ini.ReadValue("Options", "Resolution").failed);
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "");
    EXPECT_EQ(failures, 1);
    ini.WriteSetting("Options", "Resolution", "640x480");  // not replaced: its content could not be kept
    ::chmod(File().c_str(), 0600);
    EXPECT_EQ(Content(), "[Options]\r\nResolution=512x480\r\n");
}

TEST_F(IniTest, AWriteOverAnUnreadableFileIsSilentAndTouchesNothing) {
    fs::create_directory(File());
    dir.WriteText("lumbra32.ini/keep", "x");
    ini.WriteSetting("Options", "Resolution", "256x240");
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_TRUE(fs::exists(File() + "/keep"));
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(IniTest, AFolderThatIsAPlainFileReadsAsMissingAndWritesNothing) {
    const std::string notAFolder = dir.WriteText("plain", "not a folder");
    Ini under(notAFolder);
    under.SetReadFailureHandler([this] { ++failures; });
    EXPECT_EQ(under.ReadSetting("Options", "Resolution"), "");
    under.WriteSetting("Options", "Resolution", "256x240");
    EXPECT_EQ(failures, 0);
    const std::vector<uint8_t> b = test::ReadFile(notAFolder);
    EXPECT_EQ(std::string(b.begin(), b.end()), "not a folder");
}

// A write that fails half-way must leave the old file whole and no temporary file behind. Root writes into
// read-only folders, so the failure is made with a file-size limit: the new file cannot grow past it.
TEST_F(IniTest, AFailedWriteLosesNothing) {
    const std::string old = "[Options]\r\nResolution=512x480\r\n; " + std::string(200, 'c') + "\r\n";
    Put(old);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of a signal
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ini.WriteSetting("Options", "Resolution", "640x480");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Content(), old);
    EXPECT_TRUE(Strays().empty());
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "512x480");
    EXPECT_EQ(failures, 0);
}

TEST_F(IniTest, AReadOnlyFolderLosesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; AFailedWriteLosesNothing covers it";
    Put("[Options]\r\nResolution=512x480\r\n");
    // The folder can still be listed and its file read, but no new file can be made in it. The
    // settings file itself stays writable, so the old value also means that the write did not fall
    // back to overwriting it in place.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ini.WriteSetting("Options", "Resolution", "640x480");
    // Opened up again so that the temporary folder can be emptied later.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "512x480");
    EXPECT_TRUE(Strays().empty());
}

TEST_F(IniTest, ReplacingKeepsThePermissionBits) {
    Put("[Options]\r\n");
    // A mode that a newly made file would hardly have by default, so a replacement that did not
    // carry the bits over would be noticed.
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    ini.WriteSetting("Options", "A", "1");
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // The mask drops the bits for the kind of file and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniTest, AReadOnlyFileIsLeftAloneAndALinkIsWrittenThrough) {
    Put("[Options]\r\nResolution=512x480\r\n");
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    ini.WriteSetting("Options", "Resolution", "640x480");
    EXPECT_EQ(ini.ReadSetting("Options", "Resolution"), "512x480");
    EXPECT_EQ(failures, 0);

    ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
    fs::rename(File(), dir.file("kept.ini"));
    fs::create_symlink("kept.ini", File());
    ini.WriteSetting("Options", "Resolution", "640x480");
    EXPECT_TRUE(fs::is_symlink(File()));
    const auto b = test::ReadFile(dir.file("kept.ini"));
    EXPECT_EQ(std::string(b.begin(), b.end()), "[Options]\r\nResolution=640x480\r\n");
}

// A child rewrites the settings file again and again and is killed at a random moment, many times over.
// The file must always be the old or the new one, whole, with its mode; a temporary the kill left behind
// must never be more open than the file, and the next write removes it.
TEST_F(IniTest, WritesKilledMidwayLeaveTheOldOrTheNewFile) {
    // About 200 KB make each write long enough for a kill to land in the middle of it.
    const std::string filler = "; " + std::string(200000, 'f') + "\r\n";
    Put("[Options]\r\n" + filler);
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    // The two valid contents are taken from the writer itself, so the loop compares whole files
    // and not just the value of one key.
    ini.WriteSetting("Options", "Turn", "odd");
    const std::string odd = *Content();
    ini.WriteSetting("Options", "Turn", "even");
    const std::string even = *Content();

    // A fixed seed repeats the same delays of 0 to 3999 microseconds. Where in a write the kill
    // lands still depends on the system.
    std::srand(12345);
    int killedWithATemporary = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child does not return into the test framework; the kill
            // is what stops it.
            for (int i = 0;; ++i) ini.WriteSetting("Options", "Turn", i % 2 ? "odd" : "even");
        }
        ::usleep(static_cast<useconds_t>(std::rand() % 4000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // The child has been waited for, so nobody is writing any more and the content cannot
        // change during the checks.
        const std::optional<std::string> now = Content();
        ASSERT_TRUE(now == odd || now == even) << "round " << round;
        struct stat st {};
        ASSERT_EQ(::stat(File().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        for (const std::string& stray : Strays()) {
            ++killedWithATemporary;
            ASSERT_EQ(::stat(dir.file(stray).c_str(), &st), 0);
            // Keeps just the bits that the settings file does not have: 0600 leaves 0 and passes,
            // 0644 leaves 04 and fails.
            EXPECT_EQ(st.st_mode & 07777 & ~0640u, 0u) << stray;
        }
        // The other value is chosen so that this write has something to change. It must work in
        // spite of what the killed one left and clear that away.
        ini.WriteSetting("Options", "Turn", now == odd ? "even" : "odd");
        EXPECT_TRUE(Strays().empty()) << "round " << round;
    }
    // Recorded and not checked, because how often a kill finds a temporary file is a matter of
    // timing.
    RecordProperty("KilledWithATemporary", killedWithATemporary);
}

}  // namespace
}  // namespace lumbra
