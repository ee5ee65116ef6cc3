// The Options window's handlers: Load from the settings file, Save with its checks, Cancel.
#include <gtest/gtest.h>

#include <filesystem>

#include "emu_fixture.h"
#include "frontend/options_logic.h"

namespace lumbra::test {
namespace {

using Options::Controls;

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
    Controls c;
    Options::Load(*emu, c);
    EXPECT_EQ(tk.messages, (std::vector<Message>{kSettingsMessage, kSettingsMessage}));
    EXPECT_EQ(c.Resolution, 4);
    EXPECT_EQ(c.FrameSkip, 6);
    EXPECT_EQ(kDisplaySizes[Options::ResolutionIndex(c)].text, std::string("512x480"));
    EXPECT_EQ(Options::kFrameSkip[Options::FrameSkipIndex(c)], std::string("Skip 0 Frame (For Fast pcs (P2-400))"));
    EXPECT_EQ(c.CPUCycles, "");              // the text box shows the (missing) stored text
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);  // an empty text does not convert: unchanged
    EXPECT_TRUE(c.Check1 && c.Check2 && c.Check3);
    EXPECT_TRUE(tk.visibleFlags[0]);
    EXPECT_FALSE(tk.visibleFlags[1]);
    EXPECT_FALSE(FileExists());
}

TEST_F(OptionsTest, LoadSelectsTheStoredChoicesAndTakesTheCyclesUnclamped) {
    Boot("[Options]\r\nResolution=640x480\r\nFrameSkip=3\r\nCPU Cycles=200\r\nDoubble Buffer=Uses\r\n"
         "Use Mask=Nope\r\nDirty Retangle=Nope\r\n");
    tk.messages.clear();
    Controls c;
    Options::Load(*emu, c);
    EXPECT_TRUE(tk.messages.empty());
    EXPECT_EQ(c.Resolution, 5);
    EXPECT_EQ(c.FrameSkip, 9);
    EXPECT_EQ(c.CPUCycles, "200");
    EXPECT_EQ(emu->flags().CyclesPerLine, 200);
    // The check boxes are never set from the file.
    EXPECT_TRUE(c.Check1 && c.Check2 && c.Check3);
    EXPECT_FALSE(tk.visibleFlags[0]);
    EXPECT_TRUE(tk.visibleFlags[1]);
}

TEST_F(OptionsTest, LoadComparesExactlyAndShowsOneMessagePerBadChoice) {
    const struct {
        const char* resolution;
        const char* skip;
        int messages, expectResolution, expectSkip;
    } cases[] = {
        {"256x240", "4", 0, 1, 10}, {"512X480", "1", 1, 4, 7}, {"320x200", "5", 1, 3, 6},
        {"256x256", "02", 1, 2, 6}, {"800x600", "-1", 2, 4, 6}, {"320x200 ", "0", 0, 3, 6},  // values are trimmed
    };
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.resolution) + " / " + k.skip);
        home.WriteText("lumbra32.ini",
                       std::string("[Options]\r\nResolution=") + k.resolution + "\r\nFrameskip=" + k.skip + "\r\n");
        tk.messages.clear();
        Controls c;
        Options::Load(*emu, c);
        EXPECT_EQ(static_cast<int>(tk.messages.size()), k.messages);
        EXPECT_EQ(c.Resolution, k.expectResolution);
        EXPECT_EQ(c.FrameSkip, k.expectSkip);
    }
}

TEST_F(OptionsTest, LoadKeepsCyclesPerLineWhenTheTextIsNotA16BitWholeNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"90", 90},     {"79", 79},       {"0", 0},      {"-5", -5}, {"+100", 100}, {"32767", 32767},
                 {"-32768", -32768}, {"32768", 111}, {"70000", 111}, {"abc", 111}, {"90.5", 111}, {"9O", 111},
                 {"-", 111},     {"99999999999999999999", 111}};
    Boot();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        home.WriteText("lumbra32.ini", std::string("[Options]\r\nCPU Cycles=") + k.text + "\r\n");
        emu->flags().CyclesPerLine = 111;
        Controls c;
        Options::Load(*emu, c);
        EXPECT_EQ(c.CPUCycles, k.text);
        EXPECT_EQ(emu->flags().CyclesPerLine, k.expected);
    }
}

TEST_F(OptionsTest, SaveWritesAllSixKeysAndAppliesThemAtOnce) {
    Boot();
    tk.messages.clear();
    emu->flags().Paused = true;
    Controls c;
    c.Check2 = false;
    c.Resolution = 1;
    c.FrameSkip = 8;  // "Skip 2 Frames (A P1-166 should be good)"
    c.CPUCycles = "90";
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
        Controls c;
        c.FrameSkip = 10;
        c.CPUCycles = k.text;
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
    for (int bad : {0, -1, 6, 1000}) {
        Controls c;
        c.Resolution = bad;
        c.FrameSkip = bad == 6 ? 11 : bad;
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
        Controls c;
        c.CPUCycles = "90";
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
                EXPECT_TRUE(Options::Save(*emu, Controls{}));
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

}  // namespace
}  // namespace lumbra::test
