// The Options window's handlers.
#include "frontend/options_logic.h"

#include <string>

#include "core/parse_number.h"
#include "frontend/emu.h"
#include "settings/setting_keys.h"

namespace lumbra::Options {

namespace {

void SettingsError(Emu& emu) { emu.toolkit().MessageBox(kSettingsError, kAppTitle, Icon::None); }

const char* Flag(bool ticked) { return ticked ? setting::kOn : setting::kOff; }
}  // namespace

int ResolutionIndex(const Controls& c) { return c.Resolution >= 1 && c.Resolution <= 5 ? c.Resolution - 1 : 3; }
int FrameSkipIndex(const Controls& c) { return c.FrameSkip >= 6 && c.FrameSkip <= 10 ? c.FrameSkip - 6 : 0; }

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

void Load(Emu& emu, Controls& c) {
    const Ini& ini = emu.ini();
    const std::string resolution = ini.ReadSetting(setting::kSection, setting::kResolution);
    const std::string doubleBuffer = ini.ReadSetting(setting::kSection, setting::kDoubleBuffer);
    const std::string frameSkip = ini.ReadSetting(setting::kSection, setting::kFrameSkipInOptions);
    const std::string cycles = ini.ReadSetting(setting::kSection, setting::kCpuCycles);

    // The check boxes are not set from the file: they keep their state (ticked, as designed), and a Save
    // writes what they show.

    // The cycles are taken as stored, without the clamp start-up applies. A text that is not a 16-bit whole
    // number (empty, letters, a fraction, out of range) leaves CyclesPerLine as it was.
    c.CPUCycles = cycles;
    if (const auto value = WholeNumber16(cycles)) emu.flags().CyclesPerLine = static_cast<int16_t>(*value);

    bool found = false;
    for (int i = 0; i < 5; ++i) {
        if (resolution == kDisplaySizes[i].text) {
            c.Resolution = i + 1;
            found = true;
        }
    }
    if (!found) SettingsError(emu);

    if (frameSkip.size() == 1 && frameSkip[0] >= '0' && frameSkip[0] <= '4')
        c.FrameSkip = 6 + (frameSkip[0] - '0');
    else
        SettingsError(emu);

    // The same arrangement as the display mode makes: with double buffering the display picture is shown and
    // the drawing picture hidden. (The pictures always keep their drawing, so there is no automatic-redraw
    // switch to set.)
    const bool uses = doubleBuffer == setting::kOn;
    emu.toolkit().ShowPicture(0, !uses);
    emu.toolkit().ShowPicture(1, uses);
}

bool Save(Emu& emu, const Controls& c) {
    const Ini& ini = emu.ini();
    ini.WriteSetting(setting::kSection, setting::kDoubleBuffer, Flag(c.Check1));
    ini.WriteSetting(setting::kSection, setting::kUseMask, Flag(c.Check2));
    ini.WriteSetting(setting::kSection, setting::kDirtyRect, Flag(c.Check3));
    ini.WriteSetting(setting::kSection, setting::kResolution, kDisplaySizes[ResolutionIndex(c)].text);
    const int skip = FrameSkipIndex(c);
    ini.WriteSetting(setting::kSection, setting::kFrameskip, std::to_string(skip));
    emu.flags().FrameSkip = static_cast<int16_t>(skip);

    // A refused value ends the handler here: the window stays open and what was written above stays.
    const auto cycles = AcceptedCycles(c.CPUCycles);
    if (!cycles) {
        emu.toolkit().MessageBox(kCyclesError, kAppTitle, Icon::None);
        return false;
    }
    emu.flags().CyclesPerLine = static_cast<int16_t>(*cycles);
    ini.WriteSetting(setting::kSection, setting::kCpuCycles, c.CPUCycles);

    emu.toolkit().SetStatusPanel(2, std::to_string(emu.flags().FrameSkip));
    // The new size takes effect at once; the three drawing flags only at the next start.
    emu.ConfigurarVideo();
    emu.flags().Paused = false;
    return true;
}

void Cancel(Emu& emu) { emu.flags().Paused = false; }

}  // namespace lumbra::Options
