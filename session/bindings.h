#pragma once
// Bindings as data: the actions a player can trigger (the eight pad buttons and the program's own actions)
// and the keyboard keys and gamepad buttons that trigger each one, several inputs per action. The settings
// file keeps them in section "Keys", one key per action ("Load State 1=1"); a missing key keeps the action's
// default inputs. The window, the Controls and Keys windows and the gamepad all read this one table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/pad_keys.h"

namespace lumbra {

class Ini;

// The actions. The first eight are the pad's buttons in PadState bit order (A is bit 0 ... Right is bit 7).
enum class Action : int {
    A, B, Select, Start, Up, Down, Left, Right,
    Pause, FrameSkipUp, FrameSkipDown, Snapshot,
    SaveState1, SaveState2, SaveState3, SaveState4, SaveState5, SaveState6, SaveState7, SaveState8, SaveState9,
    LoadState1, LoadState2, LoadState3, LoadState4, LoadState5, LoadState6, LoadState7, LoadState8, LoadState9,
    Rewind, FastForward,
};
inline constexpr int kActionCount = static_cast<int>(Action::FastForward) + 1;
inline constexpr int kStateSlots = 9;

constexpr int ActionIndex(Action a) { return static_cast<int>(a); }
// A pad button: its PadState bit is its index.
constexpr bool IsPadAction(Action a) { return ActionIndex(a) < static_cast<int>(KeyMap.size()); }
// The save and load actions of slot 1..9 (slots outside 1..9 give slot 1), and the slot of an action
// (0 for an action that is neither).
constexpr Action SaveStateAction(int slot) {
    return static_cast<Action>(ActionIndex(Action::SaveState1) + (slot >= 1 && slot <= kStateSlots ? slot - 1 : 0));
}
constexpr Action LoadStateAction(int slot) {
    return static_cast<Action>(ActionIndex(Action::LoadState1) + (slot >= 1 && slot <= kStateSlots ? slot - 1 : 0));
}
constexpr int StateSlot(Action a) {
    const int i = ActionIndex(a);
    if (i >= ActionIndex(Action::SaveState1) && i <= ActionIndex(Action::SaveState9))
        return i - ActionIndex(Action::SaveState1) + 1;
    if (i >= ActionIndex(Action::LoadState1) && i <= ActionIndex(Action::LoadState9))
        return i - ActionIndex(Action::LoadState1) + 1;
    return 0;
}

// Key codes beyond the pad's (session/pad_keys.h numbers letters by their upper-case letter and the arrows
// 37 to 40; the others follow the same numbering of the PC keyboard). Digits are '0'..'9'.
inline constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32;
inline constexpr int kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36, kKeyInsert = 45,
                     kKeyDelete = 46;
inline constexpr int kKeyF1 = 112;  // F1..F12 are 112..123
inline constexpr int kKeySemicolon = 186, kKeyPlus = 187, kKeyComma = 188, kKeyMinus = 189, kKeyPeriod = 190,
                     kKeySlash = 191, kKeyGrave = 192, kKeyLeftBracket = 219, kKeyBackslash = 220,
                     kKeyRightBracket = 221, kKeyQuote = 222;
inline constexpr int kKeyCodeLimit = 256;  // every key code is below this

// Modifier bits of a key input.
inline constexpr uint8_t kModShift = 1, kModCtrl = 2, kModAlt = 4;
constexpr uint8_t Modifiers(bool shift, bool ctrl, bool alt) {
    return static_cast<uint8_t>((shift ? kModShift : 0) | (ctrl ? kModCtrl : 0) | (alt ? kModAlt : 0));
}

// Gamepad buttons as the game-controller layout names them (A at the bottom of the four face buttons, B on
// the right), the two triggers pressed past half-way, and the left stick pushed past its dead zone in each
// of the four directions.
enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger,
    StickUp, StickDown, StickLeft, StickRight,
};
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::StickRight) + 1;

// One input: a keyboard key with the modifiers held with it, or a gamepad button.
struct Input {
    enum class Kind : uint8_t { Key, Pad };
    Kind kind = Kind::Key;
    int code = 0;        // a key code, or a PadButton
    uint8_t mods = 0;    // keys only: kModShift | kModCtrl | kModAlt
    bool operator==(const Input&) const = default;
};
constexpr Input KeyInput(int code, uint8_t mods = 0) { return {Input::Kind::Key, code, mods}; }
constexpr Input PadInput(PadButton b) { return {Input::Kind::Pad, static_cast<int>(b), 0}; }

struct ActionInfo {
    Action action;
    const char* name;      // the key in section "Keys", and the action's name in the Controls and Keys windows
    const char* defaults;  // the inputs it has when the settings name none, as the settings write them
    bool held;             // acts while held (a pad button, rewind, fast-forward); otherwise once per press
};
// Every action, in Action order.
extern const std::array<ActionInfo, kActionCount> kActions;
const ActionInfo& InfoOf(Action a);

// The section of the settings file that holds the bindings.
inline constexpr const char* kKeysSection = "Keys";
// The value of an action bound to nothing (an empty value would read as missing, so as the defaults).
inline constexpr const char* kNoInput = "None";

// Input names as the settings file and the windows write them: "Z", "Shift+1", "F9", "Backspace", "Plus",
// "Pad A", "Pad Stick Left". Names are matched without regard to case; nothing for an unknown name.
std::string InputName(const Input& in);
std::optional<Input> ParseInput(std::string_view name);
// A list of inputs separated by commas ("Z, Pad B"); unknown names are skipped, and "None" is the empty
// list. InputListText writes the list back ("None" when empty).
std::vector<Input> ParseInputList(std::string_view text);
std::string InputListText(const std::vector<Input>& inputs);

class Bindings {
public:
    // Every action with its default inputs.
    Bindings();

    // Section "Keys" of the settings: each action named there takes the inputs listed, each one missing
    // (or naming no input known) keeps what it has; "None" binds nothing. Save writes every action.
    void Load(const Ini& ini);
    void Save(const Ini& ini) const;
    void ResetToDefaults();

    const std::vector<Input>& InputsOf(Action a) const { return inputs_[static_cast<size_t>(ActionIndex(a))]; }
    void SetInputs(Action a, std::vector<Input> inputs);
    // Binds `in` to `a` alone: it leaves every other action, and is added to a's inputs.
    void Bind(Action a, const Input& in);

    // The actions that a key pressed with these modifiers triggers, or a gamepad button. A binding matches
    // its key with exactly its modifiers; "Plus" and "Minus" are characters and match whether or not Shift
    // is held (on most keyboards the "+" needs it).
    std::vector<Action> ActionsFor(const Input& in) const;
    bool Bound(const Input& in) const { return !ActionsFor(in).empty(); }

    // The inputs of an action as one line for the windows ("Z, Pad B"; "none").
    std::string Describe(Action a) const;

private:
    std::array<std::vector<Input>, kActionCount> inputs_;
};

}  // namespace lumbra
