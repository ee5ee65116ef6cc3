// The bindings: the names of inputs, the settings section "Keys", and keys and gamepad buttons reaching the
// pad and the program's actions.
#include <gtest/gtest.h>

#include "emu_fixture.h"
#include "session/bindings.h"
#include "settings/ini.h"

namespace lumbra::test {
namespace {

TEST(Bindings, InputNamesReadBackAndUnknownOnesAreRefused) {
    const struct {
        const char* text;
        std::optional<Input> input;
        const char* written;  // the name it is written back as
    } cases[] = {
        {"Z", KeyInput('Z'), "Z"},
        {"z", KeyInput('Z'), "Z"},
        {" shift+1 ", KeyInput('1', kModShift), "Shift+1"},
        {"Alt+Ctrl+F9", KeyInput(kKeyF1 + 8, kModCtrl | kModAlt), "Ctrl+Alt+F9"},
        {"F12", KeyInput(kKeyF1 + 11), "F12"},
        {"Backspace", KeyInput(kKeyBackspace), "Backspace"},
        {"page up", KeyInput(kKeyPageUp), "Page Up"},
        {"Plus", KeyInput(kKeyPlus), "Plus"},
        {"Pad B", PadInput(PadButton::B), "Pad B"},
        {"pad stick left", PadInput(PadButton::StickLeft), "Pad Stick Left"},
        {"Pad RB", PadInput(PadButton::RightShoulder), "Pad RB"},
        {"F13", std::nullopt, ""},
        {"F0", std::nullopt, ""},
        {"Pad Q", std::nullopt, ""},
        {"Shift+", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"ZZ", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<Input> in = ParseInput(c.text);
        EXPECT_EQ(in, c.input) << c.text;
        if (in) {
            EXPECT_EQ(InputName(*in), c.written) << c.text;
        }
    }
    EXPECT_EQ(InputName(KeyInput(7)), "");  // a code without a name
    EXPECT_EQ(InputName(PadInput(static_cast<PadButton>(kPadButtonCount))), "");
}

TEST(Bindings, ListsSkipUnknownNamesAndDuplicates) {
    EXPECT_EQ(ParseInputList("Z, nonsense, Pad A,Z"), (std::vector<Input>{KeyInput('Z'), PadInput(PadButton::A)}));
    EXPECT_TRUE(ParseInputList("none").empty());
    EXPECT_EQ(InputListText({}), "None");
    EXPECT_EQ(InputListText({KeyInput('1', kModShift), PadInput(PadButton::LeftShoulder)}), "Shift+1, Pad LB");
}

TEST(Bindings, DefaultsAreTheKeyMapAndTheAgreedKeys) {
    const Bindings b;
    // Every default names only known inputs, and each pad button keeps its KeyMap key first.
    for (const ActionInfo& info : kActions) {
        EXPECT_EQ(InputListText(b.InputsOf(info.action)), info.defaults) << info.name;
        EXPECT_EQ(&InfoOf(info.action), &info);
    }
    for (const PadKey& k : KeyMap) {
        EXPECT_EQ(b.InputsOf(static_cast<Action>(k.bit)).front(), KeyInput(k.keyCode)) << k.button;
    }
    for (int slot = 1; slot <= kStateSlots; ++slot) {
        EXPECT_EQ(b.ActionsFor(KeyInput('0' + slot)), std::vector<Action>{LoadStateAction(slot)});
        EXPECT_EQ(b.ActionsFor(KeyInput('0' + slot, kModShift)), std::vector<Action>{SaveStateAction(slot)});
        EXPECT_EQ(StateSlot(LoadStateAction(slot)), slot);
        EXPECT_EQ(StateSlot(SaveStateAction(slot)), slot);
    }
    EXPECT_EQ(StateSlot(Action::Rewind), 0);
    EXPECT_EQ(b.ActionsFor(KeyInput(kKeyBackspace)), std::vector<Action>{Action::Rewind});
    EXPECT_EQ(b.ActionsFor(KeyInput(kKeyTab)), std::vector<Action>{Action::FastForward});
    EXPECT_EQ(b.ActionsFor(KeyInput(kKeyF1 + 8)), std::vector<Action>{Action::Snapshot});
    // "+" is a character: typed with Shift or without.
    EXPECT_EQ(b.ActionsFor(KeyInput(kKeyPlus, kModShift)), std::vector<Action>{Action::FrameSkipUp});
    EXPECT_TRUE(b.ActionsFor(KeyInput('Z', kModShift)).empty());
    EXPECT_TRUE(b.ActionsFor(KeyInput('Q')).empty());
}

TEST(Bindings, TheKeysSectionReplacesWhatItNamesAndSaveWritesEveryAction) {
    TempDir home;
    home.WriteText("lumbra32.ini", "[Keys]\r\nA=Q, Pad X\r\nRewind=None\r\nStart=typo\r\n");
    const Ini ini(home.path().string());
    Bindings b;
    b.Load(ini);
    EXPECT_EQ(b.Describe(Action::A), "Q, Pad X");
    EXPECT_EQ(b.Describe(Action::Rewind), "none");
    EXPECT_EQ(b.Describe(Action::Start), "S, Pad Start");  // nothing known: kept
    EXPECT_EQ(b.Describe(Action::B), "X, Pad A");          // missing: kept
    b.Bind(Action::B, KeyInput('Q'));                      // taken from A
    EXPECT_EQ(b.Describe(Action::A), "Pad X");
    b.Save(ini);
    Bindings again;
    again.Load(ini);
    for (const ActionInfo& info : kActions) EXPECT_EQ(again.InputsOf(info.action), b.InputsOf(info.action)) << info.name;
    EXPECT_EQ(ini.ReadSetting("Keys", "Rewind"), "None");
    b.ResetToDefaults();
    EXPECT_EQ(b.Describe(Action::A), "Z, Pad B");
}

using BindingsEmuTest = PadReaderTest;

TEST_F(BindingsEmuTest, ARebindingInTheSettingsFileReachesTheGame) {
    Boot("[Keys]\r\nA=Q\r\nStart=Return, S\r\n");
    OpenReader();
    emu->KeyDown('Z', false, false, false);  // no longer A
    EXPECT_EQ(GameRead(), 0);
    emu->KeyDown('Q', false, false, false);
    EXPECT_EQ(GameRead(), 0x01);
    emu->KeyDown(kKeyReturn, false, false, false);
    emu->KeyDown('S', false, false, false);
    EXPECT_EQ(GameRead(), 0x09);
    emu->KeyUp(kKeyReturn, false, false, false);  // S still holds Start
    EXPECT_EQ(GameRead(), 0x09);
    emu->KeyUp('S', false, false, false);
    emu->KeyUp('Q', false, false, false);
    EXPECT_EQ(GameRead(), 0);
}

TEST_F(BindingsEmuTest, KeyboardGamepadAndScriptCombineAndLetGoEachOfTheirOwn) {
    Boot();
    OpenReader();
    emu->KeyDown(kKeyLeft, false, false, false);
    emu->GamepadButton(PadButton::StickLeft, true);
    emu->GamepadButton(PadButton::B, true);  // A
    EXPECT_EQ(GameRead(), 0x41);
    emu->ReleaseKeyboard();  // focus lost: the gamepad still holds Left
    EXPECT_EQ(GameRead(), 0x41);
    emu->KeyDown('X', false, false, false);
    emu->ReleaseGamepad();  // unplugged: the keyboard's B stays
    EXPECT_EQ(GameRead(), 0x02);
    emu->SetScriptPad(0x0A);
    EXPECT_EQ(GameRead(), 0x0A);
    emu->SetScriptPad(0);  // the script lets go; the key still holds B
    EXPECT_EQ(GameRead(), 0x02);
    emu->GamepadButton(PadButton::B, false);  // nothing held by it: nothing changes
    emu->GamepadButton(static_cast<PadButton>(kPadButtonCount), true);
    EXPECT_EQ(GameRead(), 0x02);
}

TEST_F(EmuTest, ProgramActionsReachTheirHandlersOncePerHoldAndHeldOnesOnRelease) {
    Boot();
    std::vector<std::string> calls;
    auto log = [&calls](const char* name) {
        return [&calls, name](bool pressed) { calls.push_back(std::string(name) + (pressed ? "+" : "-")); };
    };
    emu->SetActionHandler(Action::SaveState3, log("save3"));
    emu->SetActionHandler(Action::LoadState3, log("load3"));
    emu->SetActionHandler(Action::Rewind, log("rewind"));
    emu->KeyDown('3', true, false, false);
    emu->KeyUp('3', false, false, false);  // Shift let go first: still the key that saved
    emu->KeyDown('3', false, false, false);
    emu->KeyUp('3', false, false, false);
    emu->KeyDown(kKeyBackspace, false, false, false);
    emu->GamepadButton(PadButton::LeftShoulder, true);
    emu->KeyUp(kKeyBackspace, true, false, false);  // the gamepad still holds it
    EXPECT_TRUE(emu->ActionHeld(Action::Rewind));
    emu->GamepadButton(PadButton::LeftShoulder, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"save3+", "save3-", "load3+", "load3-", "rewind+", "rewind-"}));
    // The frame skip's keys keep their steps; an action without a handler does nothing.
    emu->KeyDown(kKeyPlus, true, false, false);
    EXPECT_EQ(emu->flags().FrameSkip, 1);
    EXPECT_EQ(tk.panels[2], "1");
    emu->KeyDown(kKeyTab, false, false, false);
    EXPECT_TRUE(emu->ActionHeld(Action::FastForward));
}

}  // namespace
}  // namespace lumbra::test
