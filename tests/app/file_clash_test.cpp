// No option can destroy a file the user gave: every output option of the file table (automation/
// file_clash.cpp) against every kind of input (and every other output), spelled as given, through "./" and "..", through a symbolic link and as a hard link, in
// both programs. A clash is a usage error naming both, and every file stays as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "automation/file_clash.h"
#include "fixtures.h"
#include "process.h"
#include "video/bmp_writer.h"
#include "video/surface.h"

namespace fs = std::filesystem;

namespace lumbra::test {
namespace {

// Every regular file below dir with its bytes (links not followed), to see that nothing changed.
std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> all;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink()) all[e.path().string()] = ReadFile(e.path().string());
    return all;
}

class FileClashTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrgBuilder prg;
        prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
        rom = dir.Write("game.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
        fs::create_directory(dir.path() / "home");
        fs::create_directory(dir.path() / "sub");
        home = (dir.path() / "home").string();
        dir.WriteText("home/lumbra32.ini", "[Options]\nSpeed Limit=Nope\n");
        script = dir.WriteText("keys.txt", "0:-,1:Z\n");
        golden = dir.WriteText("golden.txt", "C000  4C 00 C0  JMP $C000      A:00 X:00 Y:00 P:04 SP:FD\n");
        const Surface picture(8, 8, 0xFFFFFF);
        want = dir.file("want.bmp");
        ASSERT_TRUE(WriteBmp(picture, 8, 8, want.c_str()));
    }

    TempDir dir;
    std::string rom, home, script, golden, want;
};

// Ways of naming an existing file so that its name differs from the one the input was given by.
const struct Spelling {
    const char* name;
    std::function<std::string(const TempDir&, const std::string&)> spell;
} kSpellings[] = {
    {"as given", [](const TempDir&, const std::string& p) { return p; }},
    {"through sub/..",
     [](const TempDir& d, const std::string& p) {
         return (d.path() / "sub" / ".." / fs::relative(p, d.path())).string();
     }},
    {"through a symbolic link",
     [](const TempDir& d, const std::string& p) {
         const std::string link = d.file("sub/link");
         fs::create_symlink(p, link);
         return link;
     }},
    {"as a hard link",
     [](const TempDir& d, const std::string& p) {
         const std::string link = d.file("sub/hard");
         fs::create_hard_link(p, link);
         return link;
     }},
};

TEST_F(FileClashTest, NoOutputMayNameAnInputOrAnotherOutput) {
    // Each input kind: its name in the message, its file, and the arguments that give it (the cartridge
    // and the settings file are always there). Every input option of the file table needs a line here.
    const std::string state = dir.WriteText("start.state", "a state file");
    const std::string hashes = dir.WriteText("hashes.txt", "1 0123456789abcdef\n");
    const std::string symbols = dir.WriteText("names.nl", "$C000#Reset#\n");
    const struct Input {
        std::string role;
        std::string path;
        std::vector<std::string> args;
    } inputs[] = {
        {"the cartridge", rom, {}},
        {"the settings file", home + "/lumbra32.ini", {}},
        {"--input", script, {"--input", "@" + script}},
        {"--expect-snapshot", want, {"--expect-snapshot", want}},
        {"--compare-trace", golden, {"--compare-trace", golden}},
        {"--load-state", state, {"--load-state", state}},
        {"--expect-frame-hashes", hashes, {"--expect-frame-hashes", hashes}},
        {"--symbols", symbols, {"--symbols", symbols}},
    };
    const std::vector<std::string> outputs = OutputFileOptions();
    for (const std::string& option : CheckedFileOptions()) {
        const bool isOutput = std::find(outputs.begin(), outputs.end(), option) != outputs.end();
        const bool hasFixture =
            std::any_of(std::begin(inputs), std::end(inputs), [&](const Input& i) { return i.role == option; });
        EXPECT_TRUE(isOutput || hasFixture) << "the input option " << option << " needs a line in inputs";
    }
    // Every output over every input, in both programs, each pair under the next spelling in turn (so every
    // spelling meets every output and most inputs), and the cartridge and the settings file under all four.
    int round = 0;
    for (const bool headless : {true, false}) {
        for (const std::string& output : outputs) {
            for (const auto& input : inputs) {
                const bool every = headless && (input.role == "the cartridge" || input.role == "the settings file");
                for (size_t n = 0; n < std::size(kSpellings); ++n) {
                    const Spelling& s = kSpellings[(n + static_cast<size_t>(round)) % std::size(kSpellings)];
                    if (n > 0 && !every) break;
                    SCOPED_TRACE((headless ? "headless " : "window ") + output + " over " + input.role + ", " + s.name);
                    fs::remove_all(dir.path() / "sub");
                    fs::create_directory(dir.path() / "sub");
                    const std::string target = s.spell(dir, input.path);
                    const auto before = Contents(dir.path());
                    std::vector<std::string> args;
                    if (headless) args.push_back("--headless");
                    args.insert(args.end(), {rom, "--frames", "2", "--home", home, output, target});
                    args.insert(args.end(), input.args.begin(), input.args.end());
                    const auto r = RunProgram(Lumbra32(), args);
                    EXPECT_EQ(r.status, 64) << r.err;
                    EXPECT_EQ(r.err, "lumbra32: " + output + " and " + input.role + " name the same file (" + target +
                                         ")\n");
                    EXPECT_EQ(Contents(dir.path()), before);
                }
                ++round;
            }
        }
    }
}

TEST_F(FileClashTest, TwoOutputsMayNotNameOneFile) {
    const std::vector<std::string> kOutputs = OutputFileOptions();
    for (size_t i = 0; i < kOutputs.size(); ++i) {
        for (size_t j = i + 1; j < kOutputs.size(); ++j) {
            for (const bool exists : {false, true}) {
                SCOPED_TRACE(kOutputs[i] + " and " + kOutputs[j] + (exists ? ", existing" : ", new"));
                fs::remove_all(dir.path() / "sub");
                fs::create_directory(dir.path() / "sub");
                const std::string out = dir.file("out.bin");
                fs::remove(out);
                if (exists) dir.WriteText("out.bin", "keep me");
                // The second spelling goes through a folder and back, so only a resolved path can see it.
                const std::string other = dir.file("sub/../out.bin");
                const auto before = Contents(dir.path());
                const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--frames", "2", "--home", home, kOutputs[i],
                                                       out, kOutputs[j], other});
                EXPECT_EQ(r.status, 64) << r.err;
                EXPECT_EQ(r.err, "lumbra32: " + kOutputs[i] + " and " + kOutputs[j] +
                                     " name the same file (" + out + ")\n");
                EXPECT_EQ(Contents(dir.path()), before);
            }
        }
    }
}

TEST_F(FileClashTest, TheWindowWritesTheSettingsFileSoNoInputMayBeIt) {
    // The window stores the Recent list in the settings file at every Open: a cartridge or another input
    // that is the settings file would be replaced. The headless program only reads it.
    const std::string settings = home + "/lumbra32.ini";
    const struct {
        bool headless;
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {false, {settings}, 64, "lumbra32: the settings file and the cartridge name the same file (" + settings + ")\n"},
        {false, {rom, "--compare-trace", settings}, 64,
         "lumbra32: the settings file and --compare-trace name the same file (" + settings + ")\n"},
        // Read only: refused as a cartridge, and the file stays.
        {true, {settings}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.headless ? ", headless" : ", window"));
        const auto before = Contents(dir.path());
        std::vector<std::string> args;
        if (c.headless) args.push_back("--headless");
        args.insert(args.end(), {"--home", home, "--frames", "2"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunProgram(Lumbra32(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.says.empty()) {
            EXPECT_EQ(r.err, c.says);
        }
        EXPECT_EQ(Contents(dir.path()), before);
    }
}

TEST_F(FileClashTest, ADanglingLinkCountsAsItsTarget) {
    fs::create_symlink(dir.file("later.txt"), dir.file("sub/link"));
    const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--frames", "2", "--home", home, "--trace",
                                           dir.file("later.txt"), "--record-input", dir.file("sub/link")});
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("later.txt")));
}

TEST_F(FileClashTest, DevicesSharedByOutputsAreNoClash) {
    const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--frames", "2", "--home", home, "--trace", "/dev/null",
                                           "--dump-ram", "/dev/null", "--snapshot", "/dev/null"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(FileClashTest, OutputsAreOpenedOnlyAfterTheCartridgeIsRead) {
    // A cartridge that is refused ends the run before any output file is made.
    dir.WriteText("text.nes", "not a cartridge");
    const std::string trace = dir.file("t.txt"), keys = dir.file("k.txt");
    const auto r = RunProgram(Lumbra32(), {"--headless", dir.file("text.nes"), "--frames", "2", "--home", home,
                                           "--trace", trace, "--record-input", keys});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_FALSE(fs::exists(keys));
}

}  // namespace
}  // namespace lumbra::test
