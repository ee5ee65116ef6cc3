#include "session/bindings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "settings/ini.h"
#include "settings/profile_text.h"

namespace lumbra {

// The pad buttons keep the keys of KeyMap (Z X A S and the arrows) and add the gamepad's: the face button
// on the right is A and the one at the bottom is B, as the two sit on the console's own pad; the cross and
// the left stick move. The program's actions: F7 pauses as the Emulation menu's shortcut does, "+" and "-"
// step the frame skip, F9 takes a snapshot, the digits load a state slot and Shift with a digit saves one,
// Backspace rewinds and Tab fast-forwards while held (the shoulder buttons do the same on a gamepad).
const std::array<ActionInfo, kActionCount> kActions{{
    {Action::A, "A", "Z, Pad B", true},
    {Action::B, "B", "X, Pad A", true},
    {Action::Select, "Select", "A, Pad Back", true},
    {Action::Start, "Start", "S, Pad Start", true},
    {Action::Up, "Up", "Up, Pad Up, Pad Stick Up", true},
    {Action::Down, "Down", "Down, Pad Down, Pad Stick Down", true},
    {Action::Left, "Left", "Left, Pad Left, Pad Stick Left", true},
    {Action::Right, "Right", "Right, Pad Right, Pad Stick Right", true},
    {Action::Pause, "Pause", "F7", false},
    {Action::FrameSkipUp, "Frame Skip Up", "Plus", false},
    {Action::FrameSkipDown, "Frame Skip Down", "Minus", false},
    {Action::Snapshot, "Snapshot", "F9", false},
    {Action::SaveState1, "Save State 1", "Shift+1", false},
    {Action::SaveState2, "Save State 2", "Shift+2", false},
    {Action::SaveState3, "Save State 3", "Shift+3", false},
    {Action::SaveState4, "Save State 4", "Shift+4", false},
    {Action::SaveState5, "Save State 5", "Shift+5", false},
    {Action::SaveState6, "Save State 6", "Shift+6", false},
    {Action::SaveState7, "Save State 7", "Shift+7", false},
    {Action::SaveState8, "Save State 8", "Shift+8", false},
    {Action::SaveState9, "Save State 9", "Shift+9", false},
    {Action::LoadState1, "Load State 1", "1", false},
    {Action::LoadState2, "Load State 2", "2", false},
    {Action::LoadState3, "Load State 3", "3", false},
    {Action::LoadState4, "Load State 4", "4", false},
    {Action::LoadState5, "Load State 5", "5", false},
    {Action::LoadState6, "Load State 6", "6", false},
    {Action::LoadState7, "Load State 7", "7", false},
    {Action::LoadState8, "Load State 8", "8", false},
    {Action::LoadState9, "Load State 9", "9", false},
    {Action::Rewind, "Rewind", "Backspace, Pad LB", true},
    {Action::FastForward, "Fast Forward", "Tab, Pad RB", true},
}};

const ActionInfo& InfoOf(Action a) {
    const int i = std::clamp(ActionIndex(a), 0, kActionCount - 1);
    return kActions[static_cast<size_t>(i)];
}

namespace {

struct KeyName {
    int code;
    const char* name;
};
// The named keys other than letters, digits and F1..F12.
constexpr KeyName kKeyNames[] = {
    {kKeyUp, "Up"},
    {kKeyDown, "Down"},
    {kKeyLeft, "Left"},
    {kKeyRight, "Right"},
    {kKeyBackspace, "Backspace"},
    {kKeyTab, "Tab"},
    {kKeyReturn, "Return"},
    {kKeyEscape, "Escape"},
    {kKeySpace, "Space"},
    {kKeyPageUp, "Page Up"},
    {kKeyPageDown, "Page Down"},
    {kKeyEnd, "End"},
    {kKeyHome, "Home"},
    {kKeyInsert, "Insert"},
    {kKeyDelete, "Delete"},
    {kKeySemicolon, "Semicolon"},
    {kKeyPlus, "Plus"},
    {kKeyComma, "Comma"},
    {kKeyMinus, "Minus"},
    {kKeyPeriod, "Period"},
    {kKeySlash, "Slash"},
    {kKeyGrave, "Grave"},
    {kKeyLeftBracket, "Left Bracket"},
    {kKeyBackslash, "Backslash"},
    {kKeyRightBracket, "Right Bracket"},
    {kKeyQuote, "Quote"},
};

// Gamepad buttons in PadButton order.
constexpr const char* kPadNames[kPadButtonCount] = {
    "A",     "B",     "X",      "Y",      "Back",     "Guide",    "Start",    "L3",         "R3",          "LB", "RB",
    "Up",    "Down",  "Left",   "Right",  "LT",       "RT",       "Stick Up", "Stick Down", "Stick Left",  "Stick Right",
};
constexpr std::string_view kPadPrefix = "Pad ";

struct Modifier {
    uint8_t bit;
    const char* prefix;
};
constexpr Modifier kModifierNames[] = {{kModCtrl, "Ctrl+"}, {kModAlt, "Alt+"}, {kModShift, "Shift+"}};

using profile::SameName;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

std::string KeyCodeName(int code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    if (code >= kKeyF1 && code < kKeyF1 + 12) {
        char name[4];
        std::snprintf(name, sizeof name, "F%d", code - kKeyF1 + 1);
        return name;
    }
    for (const KeyName& k : kKeyNames) {
        if (k.code == code) return k.name;
    }
    return {};
}

std::optional<int> KeyCodeOf(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return kKeyF1 + n - 1;
        return std::nullopt;
    }
    for (const KeyName& k : kKeyNames) {
        if (SameName(name, k.name)) return k.code;
    }
    return std::nullopt;
}

// Keys typed as characters, matched whatever Shift does.
bool IsCharacterKey(int code) { return code == kKeyPlus || code == kKeyMinus; }

}  // namespace

std::string InputName(const Input& in) {
    if (in.kind == Input::Kind::Pad) {
        if (in.code < 0 || in.code >= kPadButtonCount) return {};
        return std::string(kPadPrefix) + kPadNames[in.code];
    }
    std::string name = KeyCodeName(in.code);
    if (name.empty()) return {};
    std::string prefix;
    for (const Modifier& m : kModifierNames) {
        if (in.mods & m.bit) prefix += m.prefix;
    }
    return prefix + name;
}

std::optional<Input> ParseInput(std::string_view name) {
    name = profile::TrimBlanks(name);
    if (StartsWith(name, kPadPrefix)) {
        const std::string_view button = profile::TrimBlanks(name.substr(kPadPrefix.size()));
        for (int i = 0; i < kPadButtonCount; ++i) {
            if (SameName(button, kPadNames[i])) return PadInput(static_cast<PadButton>(i));
        }
        return std::nullopt;
    }
    uint8_t mods = 0;
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : kModifierNames) {
            const std::string_view prefix = m.prefix;
            // "Shift+" followed by a key: a lone "+" is not a modifier's prefix.
            if (name.size() > prefix.size() && StartsWith(name, prefix)) {
                mods |= m.bit;
                name.remove_prefix(prefix.size());
                found = true;
            }
        }
    }
    const std::optional<int> code = KeyCodeOf(profile::TrimBlanks(name));
    if (!code) return std::nullopt;
    return KeyInput(*code, mods);
}

std::vector<Input> ParseInputList(std::string_view text) {
    std::vector<Input> inputs;
    if (SameName(profile::TrimBlanks(text), kNoInput)) return inputs;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (const std::optional<Input> in = ParseInput(item)) {
            if (std::find(inputs.begin(), inputs.end(), *in) == inputs.end()) inputs.push_back(*in);
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return inputs;
}

std::string InputListText(const std::vector<Input>& inputs) {
    std::string text;
    for (const Input& in : inputs) {
        const std::string name = InputName(in);
        if (name.empty()) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? kNoInput : text;
}

Bindings::Bindings() { ResetToDefaults(); }

void Bindings::ResetToDefaults() {
    for (const ActionInfo& info : kActions) inputs_[static_cast<size_t>(ActionIndex(info.action))] = ParseInputList(info.defaults);
}

void Bindings::Load(const Ini& ini) {
    for (const ActionInfo& info : kActions) {
        // A value naming no input it knows (a typing error) keeps the action's inputs, so that a player is
        // never left without a key by accident; "None" is the way to bind nothing.
        const std::string text = ini.ReadSetting(kKeysSection, info.name);
        std::vector<Input> inputs = ParseInputList(text);
        if (!inputs.empty() || SameName(profile::TrimBlanks(text), kNoInput)) SetInputs(info.action, std::move(inputs));
    }
}

void Bindings::Save(const Ini& ini) const {
    for (const ActionInfo& info : kActions) ini.WriteSetting(kKeysSection, info.name, InputListText(InputsOf(info.action)));
}

void Bindings::SetInputs(Action a, std::vector<Input> inputs) {
    const int i = ActionIndex(a);
    if (i < 0 || i >= kActionCount) return;
    inputs_[static_cast<size_t>(i)] = std::move(inputs);
}

void Bindings::Bind(Action a, const Input& in) {
    const int index = ActionIndex(a);
    if (index < 0 || index >= kActionCount) return;
    for (auto& list : inputs_) list.erase(std::remove(list.begin(), list.end(), in), list.end());
    inputs_[static_cast<size_t>(index)].push_back(in);
}

std::vector<Action> Bindings::ActionsFor(const Input& in) const {
    std::vector<Action> found;
    for (size_t i = 0; i < inputs_.size(); ++i) {
        for (const Input& b : inputs_[i]) {
            const bool match = b.kind == in.kind && b.code == in.code &&
                               (b.mods == in.mods || (in.kind == Input::Kind::Key && IsCharacterKey(b.code) &&
                                                      (b.mods | kModShift) == (in.mods | kModShift)));
            if (match) {
                found.push_back(static_cast<Action>(i));
                break;
            }
        }
    }
    return found;
}

std::string Bindings::Describe(Action a) const {
    const std::vector<Input>& list = InputsOf(a);
    return list.empty() ? "none" : InputListText(list);
}

}  // namespace lumbra
