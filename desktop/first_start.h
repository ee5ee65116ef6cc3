#pragma once
// The first start of the window: when its settings folder holds no settings file, it writes a complete one,
// so that the window and a headless run of the same folder read the same settings and the Options window
// finds every key it reads. A file that is there, even one without some of these keys, is never touched:
// a missing key keeps reading as it always has.
#include <array>
#include <string>

#include "settings/setting_keys.h"

namespace lumbra {

class Ini;

struct FirstStartSetting {
    const char* key;
    const char* value;
};

// The keys of section "Options" and their first values: the Options window's own choices as it is laid out
// (512x480, the three drawing flags on, 115 cycles, no frame skip), and the menus' options a player wants
// from the start: 60 frames a second, cartridges started at their reset vector, the picture scaled to the
// window.
inline constexpr std::array<FirstStartSetting, 9> kFirstStartSettings{{
    {setting::kResolution, "512x480"},
    {setting::kDoubleBuffer, setting::kOn},
    {setting::kUseMask, setting::kOn},
    {setting::kDirtyRect, setting::kOn},
    {setting::kCpuCycles, "115"},
    {setting::kFrameskip, "0"},
    {setting::kSpeedLimit, setting::kOn},
    {setting::kResetVector, setting::kOn},
    {setting::kScaleToWindow, setting::kOn},
}};

// Writes kFirstStartSettings when nothing (no file, no folder, no link) is at the settings file's place.
// True when the file was written and reads back complete; false when there was one already or it could not
// be written (the window then starts as without a file).
bool WriteFirstStartSettings(const Ini& ini);

}  // namespace lumbra
