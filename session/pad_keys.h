#pragma once
// The pad's buttons and the keys that drive them: the one table that the keyboard handlers, the main
// window, the pad script of the headless program and its recorder all read.
#include <array>
#include <cstdint>

namespace lumbra {

// Key codes as the front end numbers keys: a letter key is its upper-case letter, and the arrow keys are
// 37 Left, 38 Up, 39 Right and 40 Down.
inline constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

struct PadKey {
    const char* button;  // the pad button, as the Keys window and the README name it
    int keyCode;         // the keyboard key that holds it
    char scriptLetter;   // its letter in a pad script ("0:-,60:S,100:ZR")
    int bit;             // the bit of PadState it drives
};

// KeyMap: Z, X, A, S and the four arrows, in PadState bit order (bit 0 A ... bit 7 Right).
inline constexpr std::array<PadKey, 8> KeyMap{{
    {"A", 'Z', 'Z', 0},
    {"B", 'X', 'X', 1},
    {"Select", 'A', 'A', 2},
    {"Start", 'S', 'S', 3},
    {"Up", kKeyUp, 'U', 4},
    {"Down", kKeyDown, 'D', 5},
    {"Left", kKeyLeft, 'L', 6},
    {"Right", kKeyRight, 'R', 7},
}};

constexpr bool KeyMapInBitOrder() {
    for (std::size_t i = 0; i < KeyMap.size(); ++i) {
        if (KeyMap[i].bit != static_cast<int>(i)) return false;
    }
    return true;
}
static_assert(KeyMapInBitOrder(), "KeyMap[i] drives bit i of PadState");

// The script letters in pad-bit order, separated by blanks ("Z X A S U D L R"), for messages.
inline constexpr std::array<char, 2 * KeyMap.size()> kScriptLetters = [] {
    std::array<char, 2 * KeyMap.size()> letters{};
    for (std::size_t i = 0; i < KeyMap.size(); ++i) {
        letters[2 * i] = KeyMap[i].scriptLetter;
        letters[2 * i + 1] = i + 1 < KeyMap.size() ? ' ' : '\0';
    }
    return letters;
}();

// The entry of a key code or of a script letter; null for every other key or letter.
constexpr const PadKey* PadKeyForCode(int keyCode) {
    for (const PadKey& k : KeyMap) {
        if (k.keyCode == keyCode) return &k;
    }
    return nullptr;
}
constexpr const PadKey* PadKeyForLetter(char letter) {
    for (const PadKey& k : KeyMap) {
        if (k.scriptLetter == letter) return &k;
    }
    return nullptr;
}

}  // namespace lumbra
