// The one command line of both programs: what it stores, and what it refuses with which reason.
#include <gtest/gtest.h>

#include "automation/command_line.h"

namespace lumbra {
namespace {

// One argument list is parsed twice, the second time with --headless in front, so that flag may
// change o.headless and nothing else.
TEST(CommandLine, StoresEveryOptionOfARunForBothPrograms) {
    for (const bool headless : {false, true}) {
        // --reset-vector and --bench take no value, so game.nes after --bench is still read as the
        // ROM. The address is hexadecimal without a prefix and in either case: c000 gives 0xC000.
        std::vector<std::string> args = {"--home", "h", "--frames", "12", "--reset-vector", "--pc", "c000",
                                         "--input", "0:Z,5:-", "--trace", "t", "--dump-ram", "r", "--snapshot",
                                         "s", "--bench", "game.nes"};
        if (headless) args.insert(args.begin(), "--headless");
        // A new RunOptions for each pass, so values stored by the first pass cannot satisfy the
        // checks of the second.
        RunOptions o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(args, o, error)) << error;
        EXPECT_EQ(o.headless, headless);
        EXPECT_EQ(o.rom, "game.nes");
        EXPECT_EQ(o.home, "h");
        EXPECT_EQ(o.frames, 12);
        EXPECT_TRUE(o.resetVector);
        EXPECT_EQ(o.pc, 0xC000);
        ASSERT_EQ(o.input.size(), 2u);
        EXPECT_EQ(o.input[0].pad, 1);
        EXPECT_EQ(o.input[1].frame, 5);
        // Joined in this order the three names give "trs" only if each value went to its own
        // option; two swapped names would change the text.
        EXPECT_EQ(o.trace + o.dumpRam + o.snapshot, "trs");
        EXPECT_TRUE(o.bench);
    }
    RunOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--home", "h"}, o, error)) << error;  // the desktop program needs no ROM
    EXPECT_FALSE(o.HasRunOptions());
    ASSERT_TRUE(ParseCommandLine({"x.nes", "--frames", "--help"}, o, error));  // help wins over anything else
    EXPECT_TRUE(o.help);
    // The same o still has help set from the call before, so this also checks that a parse clears
    // what an earlier one stored.
    ASSERT_TRUE(ParseCommandLine({"--frames", "x", "--version"}, o, error));  // so does --version, after help
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
}

TEST(CommandLine, RefusesBadUsageWithOneReason) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"--headless"}, "--headless needs a ROM"},
        {{"--dump-ram", "r"}, "the run options need a ROM (--dump-ram given without one)"},
        {{"a.nes", "b.nes"}, "more than one ROM given (a.nes, b.nes)"},
        {{""}, "the ROM's file name is empty"},
        {{"a.nes", "--frames"}, "option --frames needs a value"},
        {{"a.nes", "--frames", "99999999999999999999"},
         "bad --frames value \"99999999999999999999\" (a whole number from 0 to 9223372036854775807)"},
        {{"a.nes", "--frames", "-1"}, "bad --frames value \"-1\" (a whole number from 0 to 9223372036854775807)"},
        {{"a.nes", "--pc", "10000"}, "bad --pc value \"10000\" (hexadecimal 0-FFFF or a name)"},
        {{"a.nes", "--pc", "0xC000"}, "bad --pc value \"0xC000\" (hexadecimal 0-FFFF or a name)"},
        {{"a.nes", "--home", ""}, "option --home needs a file name, not an empty one"},
        {{"a.nes", "--trace", ""}, "option --trace needs a file name, not an empty one"},
        {{"a.nes", "--dump-ram", ""}, "option --dump-ram needs a file name, not an empty one"},
        {{"a.nes", "--snapshot", ""}, "option --snapshot needs a file name, not an empty one"},
        // The user's bytes outside printable ASCII are escaped, never echoed to the terminal as they are.
        {{"a.nes", "--input", "0:\x1b[2J"}, "bad key '\\x1b' in --input (use Z X A S U D L R or -)"},
        {{"a.nes", "--input", "\xc3:Z"}, "bad --input item \"\\xc3:Z\" (expected FRAME:KEYS)"},
        {{"a.nes", "--bogus\a"}, "unknown option --bogus\\x07"},
        {{"a.nes", "--frames", "1\n2"}, "bad --frames value \"1\\x0a2\" (a whole number from 0 to 9223372036854775807)"},
        // A single-valued option given twice is refused, whatever the values.
        {{"a.nes", "--trace", "a", "--trace", "b"}, "--trace given twice"},
        {{"a.nes", "--frames", "5", "--frames", "5"}, "--frames given twice"},
        {{"--home", "h", "a.nes", "--home", "h"}, "--home given twice"},
        {{"a.nes", "--input", "0:-", "--input", "1:Z"}, "--input given twice"},
    };
    for (const Case& c : cases) {
        RunOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

TEST(InputScript, ParsesItemsAndRefusesBadOnes) {
    std::vector<InputStep> steps;
    std::string error;
    // The item with all eight keys lists them out of bit order and must still give 0xFF: each key
    // sets its own bit, wherever it stands.
    ASSERT_TRUE(ParseInputScript("0:-,60:S,62:-,100:ZRUDLXAS,100:Z", steps, error)) << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].frame, 60);
    EXPECT_EQ(steps[1].pad, 0x08);  // S is the fourth pad bit
    EXPECT_EQ(steps[3].pad, 0xFF);
    EXPECT_EQ(steps[4].frame, 100);  // equal frames are in order; the later one holds
    // Each text breaks one rule, such as a missing part, a lower-case key, a trailing comma or a
    // frame number too large to store. In the last one both items are well formed, but frame 9
    // comes after frame 10.
    const char* bad[] = {"", "5", "5:", ":Z", "x:Z", "-1:Z", "5:z", "5:Z,", "99999999999999999999:Z",
                         "10:Z,9:X"};
    for (const char* text : bad) {
        EXPECT_FALSE(ParseInputScript(text, steps, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumbra
