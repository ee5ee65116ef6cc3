// The Options window's handlers.
#include "desktop/options_logic.h"

#include <algorithm>
#include <string>

#include "core/parse_number.h"
#include "session/emu.h"
#include "settings/setting_keys.h"

namespace lumbra::Options {

namespace {

void SettingsError(Emu& emu) { emu.toolkit().MessageBox(kSettingsError, kAppTitle, Icon::None); }

const char* Flag(bool on) { return on ? setting::kOn : setting::kOff; }
}  // namespace

int ResolutionIndex(const Choices& c) { return c.resolution >= 0 && c.resolution <= 4 ? c.resolution : 3; }
int FrameSkipIndex(const Choices& c) {
    return c.frameSkip >= setting::kMinFrameSkip && c.frameSkip <= setting::kMaxFrameSkip ? c.frameSkip : 0;
}

std::optional<int> WholeNumber16(const std::string& text) {
    const auto r = ParseNumber<int16_t>(text, {.allowSign = true});
    if (!r.ok()) return std::nullopt;
    return r.value;
}

std::optional<int> AcceptedCycles(const std::string& text) {
    const auto r = ParseNumber<int>(text, {.min = setting::kMinCycles, .max = setting::kMaxCycles});
    if (!r.ok()) return std::nullopt;
    return r.value;
}

void Load(Emu& emu, Choices& c) {
    const Ini& ini = emu.ini();
    const std::string resolution = ini.ReadSetting(setting::kSection, setting::kResolution);
    const std::string doubleBuffer = ini.ReadSetting(setting::kSection, setting::kDoubleBuffer);
    const std::string frameSkip = ini.ReadSetting(setting::kSection, setting::kFrameSkipInOptions);
    const std::string cycles = ini.ReadSetting(setting::kSection, setting::kCpuCycles);

    // The boxes show the stored flags as start-up reads them, so that a Save without changes writes back
    // what is stored (a missing or misspelt flag reads as off, as it does at start-up).
    c.doubleBuffer = doubleBuffer == setting::kOn;
    c.useMask = ini.ReadSetting(setting::kSection, setting::kUseMask) == setting::kOn;
    c.dirtyRectangles = ini.ReadSetting(setting::kSection, setting::kDirtyRect) == setting::kOn;

    // The text box shows the text as stored. The cycles take its number clamped into 80..115, as at start-up
    // (a hand-edited 0 or a negative number would stop the CPU for good); a text that is not a 16-bit whole
    // number (empty, letters, a fraction, out of range) leaves CyclesPerLine as it was.
    c.cpuCycles = cycles;
    if (const auto value = WholeNumber16(cycles))
        emu.flags().CyclesPerLine = static_cast<int16_t>(std::clamp(*value, setting::kMinCycles, setting::kMaxCycles));

    bool found = false;
    for (int i = 0; i < 5; ++i) {
        if (resolution == kDisplaySizes[i].text) {
            c.resolution = i;
            found = true;
        }
    }
    if (!found) SettingsError(emu);

    if (frameSkip.size() == 1 && frameSkip[0] >= '0' && frameSkip[0] <= '4')
        c.frameSkip = frameSkip[0] - '0';
    else
        SettingsError(emu);

    // The same arrangement as the display mode makes: with double buffering the display picture is shown and
    // the drawing picture hidden. (The pictures always keep their drawing, so there is no automatic-redraw
    // switch to set.)
    const bool uses = doubleBuffer == setting::kOn;
    emu.toolkit().ShowPicture(0, !uses);
    emu.toolkit().ShowPicture(1, uses);
}

bool Save(Emu& emu, const Choices& c) {
    const Ini& ini = emu.ini();
    ini.WriteSetting(setting::kSection, setting::kDoubleBuffer, Flag(c.doubleBuffer));
    ini.WriteSetting(setting::kSection, setting::kUseMask, Flag(c.useMask));
    ini.WriteSetting(setting::kSection, setting::kDirtyRect, Flag(c.dirtyRectangles));
    ini.WriteSetting(setting::kSection, setting::kResolution, kDisplaySizes[ResolutionIndex(c)].text);
    const int skip = FrameSkipIndex(c);
    ini.WriteSetting(setting::kSection, setting::kFrameskip, std::to_string(skip));
    emu.flags().FrameSkip = static_cast<int16_t>(skip);

    // A refused value ends the handler here: the window stays open and what was written above stays.
    const auto cycles = AcceptedCycles(c.cpuCycles);
    if (!cycles) {
        emu.toolkit().MessageBox(kCyclesError, kAppTitle, Icon::None);
        return false;
    }
    emu.flags().CyclesPerLine = static_cast<int16_t>(*cycles);
    ini.WriteSetting(setting::kSection, setting::kCpuCycles, c.cpuCycles);

    emu.toolkit().SetStatusPanel(2, std::to_string(emu.flags().FrameSkip));
    // The new size takes effect at once; the three drawing flags only at the next start.
    emu.ConfigureDisplay();
    emu.flags().Paused = false;
    return true;
}

void Cancel(Emu& emu) { emu.flags().Paused = false; }

}  // namespace lumbra::Options
