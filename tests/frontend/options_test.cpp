// The Options window's handlers: Load from the settings file, Save with its checks, Cancel.
#include <gtest/gtest.h>

#include <filesystem>

#include "emu_fixture.h"
#include "desktop/options_logic.h"

namespace lumbra::test {
namespace {

using Options::Choices;

const Message kSettingsMessage{Options::kSettingsError, kAppTitle, Icon::None};
const Message kCyclesMessage{Options::kCyclesError, kAppTitle, Icon::None};

class OptionsTest : public EmuTest {
protected:
    std::string Stored(const std::string& key) { return emu->ini().ReadSetting("Options", key); }
    bool FileExists() { return std::filesystem::exists(home.file("lumbra32.ini")); }
};

TEST_F(OptionsTest, LoadWithoutSettingsFileShowsTheErrorTwiceAndKeepsTheDesign) {
    Boot();
    emu->flags().CyclesPerLine = 100;
    tk.messages.clear();
    Choices c;
    Options::Load(*emu, c);
    EXPECT_EQ(tk.messages, (std::vector<Message>{kSettingsMessage, kSettingsMessage}));
    EXPECT_EQ(c.resolution, 3);
    EXPECT_EQ(c.frameSkip, 0);
    EXPECT_EQ(kDisplaySizes[Options::ResolutionIndex(c)].text, std::string("512x480"));
    EXPECT_EQ(Options::kFrameSkipCaptions[Options::FrameSkipIndex(c)],
              std::string("Skip 0 Frame (For Fast pcs (P2-400))"));
    EXPECT_EQ(c.cpuCycles, "");              // the text box shows the (missing) stored text
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);  // an empty text does not convert: unchanged
    // Missing flags read as off, as at start-up.
    EXPECT_FALSE(c.doubleBuffer || c.useMask || c.dirtyRectangles);
    EXPECT_TRUE(tk.visibleFlags[0]);
    EXPECT_FALSE(tk.visibleFlags[1]);
    EXPECT_FALSE(FileExists());
}

TEST_F(OptionsTest, LoadSelectsTheStoredChoices) {
    Boot("[Options]\r\nResolution=640x480\r\nFrameSkip=3\r\nCPU Cycles=100\r\nDoubble Buffer=Uses\r\n"
         "Use Mask=Nope\r\nDirty Retangle=Nope\r\n");
    tk.messages.clear();
    Choices c;
    Options::Load(*emu, c);
    EXPECT_TRUE(tk.messages.empty());
    EXPECT_EQ(c.resolution, 4);
    EXPECT_EQ(c.frameSkip, 3);
    EXPECT_EQ(c.cpuCycles, "100");
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);
    EXPECT_TRUE(c.doubleBuffer);
    EXPECT_FALSE(c.useMask);
    EXPECT_FALSE(c.dirtyRectangles);
    EXPECT_FALSE(tk.visibleFlags[0]);
    EXPECT_TRUE(tk.visibleFlags[1]);
}

// The boxes start from the stored flags as start-up reads them (exactly "Uses" is on), so that saving without
// touching anything writes back what was stored instead of turning every stored "Nope" into "Uses".
TEST_F(OptionsTest, TheBoxesShowTheStoredFlagsAndAnUntouchedSaveKeepsThem) {
    const struct {
        const char *doubleBuffer, *useMask, *dirtyRect;
        bool expected[3];
        const char* saved[3];
    } cases[] = {
        {"Nope", "Nope", "Nope", {false, false, false}, {"Nope", "Nope", "Nope"}},
        {"Uses", "Nope", "Uses", {true, false, true}, {"Uses", "Nope", "Uses"}},
        {"uses", "Uses ", "", {false, true, false}, {"Nope", "Uses", "Nope"}},  // case-sensitive; trimmed; empty
    };
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.doubleBuffer) + "/" + k.useMask + "/" + k.dirtyRect);
        home.WriteText("lumbra32.ini", std::string("[Options]\r\nResolution=256x240\r\nFrameskip=0\r\n") +
                                           "Doubble Buffer=" + k.doubleBuffer + "\r\nUse Mask=" + k.useMask +
                                           "\r\nDirty Retangle=" + k.dirtyRect + "\r\nCPU Cycles=100\r\n");
        Choices c;
        Options::Load(*emu, c);
        EXPECT_EQ(c.doubleBuffer, k.expected[0]);
        EXPECT_EQ(c.useMask, k.expected[1]);
        EXPECT_EQ(c.dirtyRectangles, k.expected[2]);
        EXPECT_TRUE(Options::Save(*emu, c));
        EXPECT_EQ(Stored("Doubble Buffer"), k.saved[0]);
        EXPECT_EQ(Stored("Use Mask"), k.saved[1]);
        EXPECT_EQ(Stored("Dirty Retangle"), k.saved[2]);
    }
}

TEST_F(OptionsTest, LoadComparesExactlyAndShowsOneMessagePerBadChoice) {
    const struct {
        const char* resolution;
        const char* skip;
        int messages, expectResolution, expectSkip;
    } cases[] = {
        {"256x240", "4", 0, 0, 4}, {"512X480", "1", 1, 3, 1}, {"320x200", "5", 1, 2, 0},
        {"256x256", "02", 1, 1, 0}, {"800x600", "-1", 2, 3, 0}, {"320x200 ", "0", 0, 2, 0},  // values are trimmed
    };
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.resolution) + " / " + k.skip);
        home.WriteText("lumbra32.ini",
                       std::string("[Options]\r\nResolution=") + k.resolution + "\r\nFrameskip=" + k.skip + "\r\n");
        tk.messages.clear();
        Choices c;
        Options::Load(*emu, c);
        EXPECT_EQ(static_cast<int>(tk.messages.size()), k.messages);
        EXPECT_EQ(c.resolution, k.expectResolution);
        EXPECT_EQ(c.frameSkip, k.expectSkip);
    }
}

// A whole number is clamped into 80..115 as at start-up; any other text leaves the cycles as they were.
TEST_F(OptionsTest, LoadClampsTheCyclesAndKeepsThemForATextThatIsNoNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"90", 90},      {"79", 80},      {"80", 80},      {"115", 115},       {"116", 115},
                 {"0", 80},       {"-5", 80},      {"+100", 100},   {"32767", 115},     {"-32768", 80},
                 {"32768", 111},  {"70000", 111},  {"abc", 111},    {"90.5", 111},      {"9O", 111},
                 {"-", 111},      {"99999999999999999999", 111}};
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        home.WriteText("lumbra32.ini", std::string("[Options]\r\nCPU Cycles=") + k.text + "\r\n");
        emu->flags().CyclesPerLine = 111;
        Choices c;
        Options::Load(*emu, c);
        EXPECT_EQ(c.cpuCycles, k.text);  // the text box shows the text as stored
        EXPECT_EQ(emu->flags().CyclesPerLine, k.expected);
    }
}

TEST_F(OptionsTest, SaveWritesAllSixKeysAndAppliesThemAtOnce) {
    Boot();
    tk.messages.clear();
    emu->flags().Paused = true;
    Choices c;
    c.useMask = false;
    c.resolution = 0;
    c.frameSkip = 2;  // "Skip 2 Frames (A P1-166 should be good)"
    c.cpuCycles = "90";
    EXPECT_TRUE(Options::Save(*emu, c));
    EXPECT_TRUE(tk.messages.empty());
    EXPECT_EQ(Stored("Doubble Buffer"), "Uses");
    EXPECT_EQ(Stored("Use Mask"), "Nope");
    EXPECT_EQ(Stored("Dirty Retangle"), "Uses");
    EXPECT_EQ(Stored("Resolution"), "256x240");
    EXPECT_EQ(Stored("Frameskip"), "2");
    EXPECT_EQ(Stored("CPU Cycles"), "90");
    EXPECT_EQ(emu->flags().FrameSkip, 2);
    EXPECT_EQ(emu->flags().CyclesPerLine, 90);
    EXPECT_EQ(tk.panels[2], "2");
    EXPECT_FALSE(emu->flags().Paused);
    // The display mode is applied with the size just written; the drawing flags wait for the next start.
    EXPECT_EQ(tk.places[0].width, 256);
    EXPECT_EQ(tk.places[0].height, 240);
    EXPECT_FALSE(emu->screens().UseMask);
    EXPECT_FALSE(emu->DoubleBuffer());
}

TEST_F(OptionsTest, SaveRefusesBadCyclesAfterWritingTheEarlierKeys) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"79", false}, {"116", false}, {"80", true},   {"115", true},  {"", false},
                 {"abc", false}, {"90.5", false}, {" 90", false}, {"+90", false}, {"-90", false},
                 {"0090", true},  {"000000090", true}};
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        std::filesystem::remove(home.file("lumbra32.ini"));
        tk.messages.clear();
        tk.panels.clear();
        emu->flags().Paused = true;
        emu->flags().CyclesPerLine = 100;
        emu->flags().FrameSkip = 0;
        Choices c;
        c.frameSkip = 4;
        c.cpuCycles = k.text;
        EXPECT_EQ(Options::Save(*emu, c), k.accepted);
        // Steps before the check happen either way.
        EXPECT_EQ(Stored("Doubble Buffer"), "Uses");
        EXPECT_EQ(Stored("Resolution"), "512x480");
        EXPECT_EQ(Stored("Frameskip"), "4");
        EXPECT_EQ(emu->flags().FrameSkip, 4);
        if (k.accepted) {
            EXPECT_TRUE(tk.messages.empty());
            EXPECT_EQ(Stored("CPU Cycles"), k.text);
            EXPECT_EQ(emu->flags().CyclesPerLine, CyclesFromSetting(k.text));
            EXPECT_FALSE(emu->flags().Paused);
            EXPECT_EQ(tk.panels[2], "4");
        } else {
            EXPECT_EQ(tk.messages, std::vector<Message>{kCyclesMessage});
            EXPECT_EQ(Stored("CPU Cycles"), "");
            EXPECT_EQ(emu->flags().CyclesPerLine, 100);
            EXPECT_TRUE(emu->flags().Paused);  // the window stays open
            EXPECT_EQ(tk.panels.count(2), 0u);
        }
    }
}

TEST_F(OptionsTest, SelectionsOutsideTheirGroupReadAsTheDesignTimeChoice) {
    Boot();
    for (int bad : {-1, 5, 1000, -1000}) {
        Choices c;
        c.resolution = bad;
        c.frameSkip = bad;
        EXPECT_TRUE(Options::Save(*emu, c));
        EXPECT_EQ(Stored("Resolution"), "512x480");
        EXPECT_EQ(Stored("Frameskip"), "0");
    }
}

TEST_F(OptionsTest, CancelWritesNothingAndClearsPaused) {
    Boot();
    emu->flags().Paused = true;
    emu->flags().FrameSkip = 1;
    Options::Cancel(*emu);
    EXPECT_FALSE(emu->flags().Paused);
    EXPECT_EQ(emu->flags().FrameSkip, 1);
    EXPECT_FALSE(FileExists());
}

// A game runs; the user opens the dialog from the menu and saves 90 cycles: the loop below carries on at once
// with blocks of 8 x 90 cycles, and the file holds "90".
TEST_F(OptionsTest, SaveWhileAGameRunsChangesTheCyclesAtOnce) {
    Boot();
    int entries = 0, savedAtBlock = -1;
    std::vector<int> cyclesAfter;
    obs.entered = [&](Emu&) { ++entries; };
    obs.frame = [&](Emu& e) {
        if (obs.frames == 2) e.MenuOptions();
    };
    obs.block = [&](Emu& e, int) {
        // The block that was running when the dialog opened still had the old budget.
        if (savedAtBlock >= 0 && obs.blocks > savedAtBlock + 1) cyclesAfter.push_back(e.machine().CycleCount);
    };
    tk.onOptions = [&] {
        EXPECT_TRUE(emu->flags().Paused);
        Choices c;
        c.cpuCycles = "90";
        EXPECT_TRUE(Options::Save(*emu, c));
        savedAtBlock = static_cast<int>(obs.blocks);
    };
    obs.stopAfterFrames = 4;
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
    EXPECT_EQ(entries, 1);  // the same loop went on, not a new one
    EXPECT_EQ(obs.frames, 4);
    EXPECT_EQ(emu->flags().CyclesPerLine, 90);
    EXPECT_EQ(Stored("CPU Cycles"), "90");
    ASSERT_FALSE(cyclesAfter.empty());
    for (int cycles : cyclesAfter) {
        EXPECT_GE(cycles, 720 - 8);
        EXPECT_LE(cycles, 720 + 8);
    }
}

// The user paused the game and then opens the dialog: either button clears Paused, but nothing restarts the
// loop and the Pause entry stays ticked, so the next Pause command pauses again rather than resuming.
TEST_F(OptionsTest, LeavingWhilePausedDoesNotRestartTheLoop) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        obs = Observer{};
        Boot();
        int entries = 0;
        obs.entered = [&](Emu&) { ++entries; };
        obs.frame = [&](Emu& e) {
            if (obs.frames == 2) e.MenuPause();
        };
        Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
        ASSERT_EQ(emu->loopDepth(), 0);
        ASSERT_TRUE(tk.menuChecked[MenuItem::Pause]);
        const int counter = Counter16(m());
        tk.onOptions = [&] {
            if (save)
                EXPECT_TRUE(Options::Save(*emu, Choices{}));
            else
                Options::Cancel(*emu);
        };
        emu->MenuOptions();
        EXPECT_FALSE(emu->flags().Paused);
        EXPECT_EQ(entries, 1);
        EXPECT_EQ(Counter16(m()), counter);
        EXPECT_TRUE(tk.menuChecked[MenuItem::Pause]);
        emu->MenuPause();
        EXPECT_TRUE(emu->flags().Paused);
        EXPECT_EQ(entries, 1);
    }
}

// A hand-edited "CPU Cycles" of 0 used to be taken as it stood by the dialog's load: opening Options and
// leaving it with Cancel then froze the running game (no cycles, so the program counter never moved again).
TEST_F(OptionsTest, AStoredZeroDoesNotFreezeAGameThroughTheDialog) {
    for (const char* stored : {"0", "-40"}) {
        SCOPED_TRACE(stored);
        obs = Observer{};
        Boot(std::string("[Options]\r\nCPU Cycles=") + stored + "\r\n");
        ASSERT_EQ(emu->flags().CyclesPerLine, 80);  // start-up clamps
        int counterAtCancel = -1;
        obs.frame = [&](Emu& e) {
            if (obs.frames == 2) e.MenuOptions();
        };
        tk.onOptions = [&] {
            Choices c;
            Options::Load(*emu, c);
            Options::Cancel(*emu);
            counterAtCancel = Counter16(m());
        };
        obs.stopAfterFrames = 6;
        Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
        EXPECT_EQ(emu->flags().CyclesPerLine, 80);
        ASSERT_GE(counterAtCancel, 0);
        EXPECT_GT(Counter16(m()), counterAtCancel + 100) << "the game went on after Cancel";
    }
}

}  // namespace
}  // namespace lumbra::test
