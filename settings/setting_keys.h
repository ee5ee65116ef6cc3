#pragma once
// The settings of lumbra32.ini: their section, its keys, the texts of a flag and the range of the cycles.
// Every reader and writer of these settings names them from here. (File > Recent keeps its list in a
// section of its own, named in desktop/recent_files.h.)
namespace lumbra::setting {

// The section of every setting below.
inline constexpr const char* kSection = "Options";

// The key names are spelled exactly so ("Doubble", "Retangle").
inline constexpr const char* kResolution = "Resolution";
inline constexpr const char* kDoubleBuffer = "Doubble Buffer";
inline constexpr const char* kUseMask = "Use Mask";
inline constexpr const char* kDirtyRect = "Dirty Retangle";
inline constexpr const char* kCpuCycles = "CPU Cycles";
inline constexpr const char* kResetVector = "Reset Vector";
// The options of the window's menus (missing reads as off).
inline constexpr const char* kSpeedLimit = "Speed Limit";
inline constexpr const char* kScaleToWindow = "Scale To Window";
// Take Snapshot: "Uses" numbers the files (snap001, snap002, ... the lowest number not yet taken; missing:
// one file, snap001, replaced each time), and "PNG" writes PNG pictures (missing or anything else: BMP).
inline constexpr const char* kSnapshotNumbering = "Snapshot Numbering";
inline constexpr const char* kSnapshotFormat = "Snapshot Format";
inline constexpr const char* kPng = "PNG";
// Rewind: "Uses"/"Nope" (missing: "Uses" in the window, off without one); the minutes of history kept,
// 1 to 60 (missing or not a whole number: 10), within 6.4 MiB a minute.
inline constexpr const char* kRewind = "Rewind";
inline constexpr const char* kRewindMinutes = "Rewind Minutes";
inline constexpr int kDefaultRewindMinutes = 10;
inline constexpr int kMaxRewindMinutes = 60;
// Run-ahead: "1" or "2" frames; anything else (missing, "Off") is off.
inline constexpr const char* kRunAhead = "Run Ahead";
inline constexpr const char* kRunAheadOff = "Off";
inline constexpr int kMaxRunAhead = 2;
// The frame skip is written, and read at start-up, as "Frameskip"; the Options window's load handler reads
// it as "FrameSkip". Keys match without regard to case, so both spellings name the same key; each reader
// keeps its own spelling on purpose.
inline constexpr const char* kFrameskip = "Frameskip";
inline constexpr const char* kFrameSkipInOptions = "FrameSkip";

// A flag is on when its text is exactly "Uses"; the Options window writes "Nope" for off.
inline constexpr const char* kOn = "Uses";
inline constexpr const char* kOff = "Nope";

// CPU cycles per scanline: start-up clamps the stored number into this range, the Options window accepts
// only numbers inside it, and the maximum is also the value when nothing usable is stored.
inline constexpr int kMinCycles = 80;
inline constexpr int kMaxCycles = 115;

// Frame skip: the + and - keys step within this range, the Options window offers each value, and a stored
// "Frameskip" text is put in force at start-up only when it is one of these digits.
inline constexpr int kMinFrameSkip = 0;
inline constexpr int kMaxFrameSkip = 4;

}  // namespace lumbra::setting
