#pragma once
// The behaviour of the Options window without any window: the choices it shows of the settings it reads
// and writes, its captions, and the handlers Load, Save and Cancel. The Qt dialog mirrors Choices in its
// controls and calls these.
#include <optional>
#include <string>

#include "session/display_sizes.h"
#include "settings/setting_keys.h"

namespace lumbra {

class Emu;

// The window `Options`. Captions of the window and of every control, as the window shows them (spellings
// included).
namespace Options {
inline constexpr const char* kCaption = "Options";
inline constexpr const char* kGeneralTab = "General Options";
inline constexpr const char* kControlsTab = "Controls";
inline constexpr const char* kNotYet = "Sorry, Not Yet !";
inline constexpr const char* kVideoSettingsFrame = "Video Settings :";
inline constexpr const char* kMiscFrame = "Misc :";
inline constexpr const char* kDoubleBufferCaption = "Double Buffer";
inline constexpr const char* kUseMaskCaption = "Use Mask";
inline constexpr const char* kDirtyRectanglesCaption = "Dity Retangle";
inline constexpr const char* kTeamCaption = "Lumbra Team Rocks";
inline constexpr const char* kFullDrawCaption = "Full Draw (Much Slow)";
inline constexpr const char* kCyclesCaption = "CPU Cycles";
inline constexpr const char* kSpritesFrame = "Sprites :";
inline constexpr const char* kDirectDrawCaption = "Direct Draw";
inline constexpr const char* kDirect3DCaption = "Direct 3D (Maybe in a far Future)";
inline constexpr const char* kBitBltCaption = "BitBlt";
inline constexpr const char* kStretchBltCaption = "StrechBlt";
inline constexpr const char* kFrameSkipFrame = "Frame Skip :";
inline constexpr const char* kFrameSkipHint = "Choose the Best Option for your Machine :";
inline constexpr const char* kResolutionFrame = "Resolution :";
inline constexpr const char* kWarning = "Don't change anything that you don't have sure, or you'll be sorry...";
inline constexpr const char* kSaveCaption = "Let's Save";
inline constexpr const char* kCancelCaption = "Cancel";

// The display sizes are captioned with their texts (kDisplaySizes); the frame skips 0..4 with these.
inline constexpr const char* kFrameSkipCaptions[setting::kMaxFrameSkip - setting::kMinFrameSkip + 1] = {
    "Skip 0 Frame (For Fast pcs (P2-400))", "Skip 1 Frame", "Skip 2 Frames (A P1-166 should be good)",
    "Skip 3 Frames", "Skip 4 Frames (A really slow Machine)"};

inline constexpr const char* kSettingsError =
    "An Error was found while reading the .INI file, please make sure to use just one valid option";
inline constexpr const char* kCyclesError = "Please set a value between 80 and 115";

// What the window shows of the settings it reads and writes, as the window is designed (ticked boxes,
// "115", 512x480, no frame skip).
struct Choices {
    bool doubleBuffer = true;     // "Doubble Buffer"
    bool useMask = true;          // "Use Mask"
    bool dirtyRectangles = true;  // "Dirty Retangle"
    std::string cpuCycles = std::to_string(setting::kMaxCycles);
    // Indexes into kDisplaySizes and kFrameSkipCaptions. An index outside 0..4 (nothing in the window can
    // make one) reads as the design-time choice.
    int resolution = 3;
    int frameSkip = 0;
};

// The choices kept in range (see Choices): 0..4 each.
int ResolutionIndex(const Choices& c);
int FrameSkipIndex(const Choices& c);

// The text as a 16-bit whole number: optional sign, decimal digits, -32768..32767; nothing otherwise.
std::optional<int> WholeNumber16(const std::string& text);

// The cycles text as Save accepts it: decimal digits only (no sign, blank or fraction, so that start-up reads
// back exactly the number that was accepted), with a value from 80 to 115; nothing otherwise.
std::optional<int> AcceptedCycles(const std::string& text);

// The load handler: fills the choices from the settings file (the three boxes ticked exactly when their
// flags are stored as "Uses", as start-up reads them), sets CyclesPerLine from "CPU Cycles" clamped to
// 80..115 as start-up does, and arranges the screen pictures from "Doubble Buffer".
void Load(Emu& emu, Choices& c);

// "Let's Save". Returns true when the window is to be hidden (the save went through); false when the cycles
// text was refused, in which case the keys written before the check stay written.
bool Save(Emu& emu, const Choices& c);

// "Cancel": nothing is written; the window keeps what the user changed.
void Cancel(Emu& emu);

}  // namespace Options
}  // namespace lumbra
