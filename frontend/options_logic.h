#pragma once
// The behaviour of the Options window without any window: the state of the controls that are read or
// written, their captions, and the handlers Load, Save and Cancel. The Qt dialog mirrors Controls in
// its widgets and calls these.
#include <optional>
#include <string>

#include "frontend/display_sizes.h"

namespace lumbra {

class Emu;

// The window `Options`. Captions of the window and of every control, as the window shows them (spellings
// included).
namespace Options {
inline constexpr const char* kCaption = "Options";
inline constexpr const char* kTabGeneral = "General Options";
inline constexpr const char* kTabControls = "Controls";
inline constexpr const char* kLabel3 = "Sorry, Not Yet !";
inline constexpr const char* kVideoSet = "Video Settings :";
inline constexpr const char* kMisc = "Misc :";
inline constexpr const char* kCheck1 = "Double Buffer";
inline constexpr const char* kCheck2 = "Use Mask";
inline constexpr const char* kCheck3 = "Dity Retangle";
inline constexpr const char* kCheck4 = "Lumbra Team Rocks";
inline constexpr const char* kCheck9 = "Full Draw (Much Slow)";
inline constexpr const char* kLabel4 = "CPU Cycles";
inline constexpr const char* kFrame1 = "Sprites :";
inline constexpr const char* kCheck5 = "Direct Draw";
inline constexpr const char* kCheck6 = "Direct 3D (Maybe in a far Future)";
inline constexpr const char* kCheck7 = "BitBlt";
inline constexpr const char* kCheck8 = "StrechBlt";
inline constexpr const char* kFrame3 = "Frame Skip :";
inline constexpr const char* kLabel1 = "Choose the Best Option for your Machine :";
inline constexpr const char* kFrame2 = "Resolution :";
inline constexpr const char* kLabel2 = "Don't change anything that you don't have sure, or you'll be sorry...";
inline constexpr const char* kCommand3 = "Let's Save";
inline constexpr const char* kCommand4 = "Cancel";

// Option1..Option5: the display sizes, captioned with their texts (kDisplaySizes).
// Option6..Option10: frame skip 0..4.
inline constexpr const char* kFrameSkip[5] = {
    "Skip 0 Frame (For Fast pcs (P2-400))", "Skip 1 Frame", "Skip 2 Frames (A P1-166 should be good)",
    "Skip 3 Frames", "Skip 4 Frames (A really slow Machine)"};

inline constexpr const char* kSettingsError =
    "An Error was found while reading the .INI file, please make sure to use just one valid option";
inline constexpr const char* kCyclesError = "Please set a value between 80 and 115";

// The controls the handlers read or write, with their state as the window is designed.
struct Controls {
    bool Check1 = true;  // "Doubble Buffer"
    bool Check2 = true;  // "Use Mask"
    bool Check3 = true;  // "Dirty Retangle"
    std::string CPUCycles = "115";
    // The selected option button: 1..5 among Option1..Option5, 6..10 among Option6..Option10. A number
    // outside its group's range (nothing in the window can make one) reads as the group's design-time choice.
    int Resolution = 4;
    int FrameSkip = 6;
};

// The option numbers as the controls hold them, kept in range (see Controls).
int ResolutionIndex(const Controls& c);  // 0..4
int FrameSkipIndex(const Controls& c);   // 0..4

// The text as a 16-bit whole number: optional sign, decimal digits, -32768..32767; nothing otherwise.
std::optional<int> WholeNumber16(const std::string& text);

// The cycles text as Save accepts it: decimal digits only (no sign, blank or fraction, so that start-up reads
// back exactly the number that was accepted), with a value from 80 to 115; nothing otherwise.
std::optional<int> AcceptedCycles(const std::string& text);

// The load handler: fills the controls from the settings file, sets CyclesPerLine from "CPU Cycles"
// without clamping, and arranges the screen pictures from "Doubble Buffer".
void Load(Emu& emu, Controls& c);

// "Let's Save". Returns true when the window is to be hidden (the save went through); false when the cycles
// text was refused, in which case the keys written before the check stay written.
bool Save(Emu& emu, const Controls& c);

// "Cancel": nothing is written; the controls keep what the user changed.
void Cancel(Emu& emu);

}  // namespace Options
}  // namespace lumbra
