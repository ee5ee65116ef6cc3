// Start-up, the menu commands and the keyboard of the main window.
#include "session/emu.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/parse_number.h"
#include "session/input_recorder.h"
#include "settings/setting_keys.h"
#include "settings/settings_folder.h"
#include "video/bmp_writer.h"
#include "video/png_file.h"
#include "video/tile_cache.h"

namespace lumbra {

namespace {
constexpr const char* kRomFilter = "NES ROMz (*.NES)|*.NES";
}  // namespace

Emu::Emu(Toolkit& tk, const std::string& home, bool createHome)
    : tk_(tk),
      console_(std::make_unique<Console>()),
      ini_(home, createHome),
      home_(home),
      createHome_(createHome) {
    // A settings file that is there but cannot be read ends the program.
    ini_.SetReadFailureHandler([this] {
        tk_.MessageBox(kSettingsReadErrorText, kSettingsReadErrorTitle, Icon::Warning);
        tk_.EndProgram();
    });
    SetActionHandler(Action::FrameSkipUp, [this](bool pressed) {
        if (pressed) KeyPress('+');
    });
    SetActionHandler(Action::FrameSkipDown, [this](bool pressed) {
        if (pressed) KeyPress('-');
    });
    SetActionHandler(Action::Snapshot, [this](bool pressed) {
        if (pressed) MenuSnapshot();
    });
    SetActionHandler(Action::Rewind, [this](bool pressed) { SetRewinding(pressed); });
}

int16_t CyclesFromSetting(const std::string& text) {
    // The setting holds a whole number in decimal, with an optional sign. Anything else (empty, letters, a
    // fraction) starts with 115, the value the Options dialog shows by default. A number outside the range,
    // however many digits it has, is clamped to the nearer end (the parser reports that end as its value).
    const NumberFormat<int16_t> cycles{.allowSign = true, .min = setting::kMinCycles, .max = setting::kMaxCycles};
    const auto r = ParseNumber<int16_t>(text, cycles);
    return r.error == NumberError::NotANumber ? static_cast<int16_t>(setting::kMaxCycles) : r.value;
}

void Emu::Load() {
    tk_.SetStatusPanel(1, kPanel1);
    tk_.SetStatusPanel(3, kPanel3);
    tk_.SetStatusPanel(4, kPanel4);

    debugger_.TurnOff();
    bindings_.Load(ini_);
    doubleBuffer_ = ini_.ReadSetting(setting::kSection, setting::kDoubleBuffer) == setting::kOn;
    screens().UseMask = ini_.ReadSetting(setting::kSection, setting::kUseMask) == setting::kOn;
    dirtyRect_ = ini_.ReadSetting(setting::kSection, setting::kDirtyRect) == setting::kOn;
    // With "Uses", ResetCpu performs the chip's reset. A --reset-vector run sets the flag before Load, so
    // only a stored "Uses" can turn it on here.
    if (ini_.ReadSetting(setting::kSection, setting::kResetVector) == setting::kOn) machine().ResetUsesVector = true;
    speedLimit_ = ini_.ReadSetting(setting::kSection, setting::kSpeedLimit) == setting::kOn;
    scaleToWindow_ = ini_.ReadSetting(setting::kSection, setting::kScaleToWindow) == setting::kOn;
    tk_.SetMenuChecked(MenuItem::SpeedLimit, speedLimit_);
    tk_.SetMenuChecked(MenuItem::ResetVector, machine().ResetUsesVector);
    tk_.SetMenuChecked(MenuItem::ScaleToWindow, scaleToWindow_);
    const std::string ahead = ini_.ReadSetting(setting::kSection, setting::kRunAhead);
    runAhead_ = ahead == "1" ? 1 : ahead == "2" ? 2 : 0;
    MenuRunAheadTicks();
    LoadRewindSettings();

    ConfigureDisplay();
    ProbeDirectDraw(ddraw_);
    f_.CyclesPerLine = CyclesFromSetting(ini_.ReadSetting(setting::kSection, setting::kCpuCycles));

    // The stored frame skip is shown, and also put in force when it is one of "0".."4", so that what the
    // panel shows is what runs.
    const std::string skip = ini_.ReadSetting(setting::kSection, setting::kFrameskip);
    tk_.SetStatusPanel(2, skip);
    if (skip.size() == 1 && skip[0] >= '0' + setting::kMinFrameSkip && skip[0] <= '0' + setting::kMaxFrameSkip)
        f_.FrameSkip = static_cast<int16_t>(skip[0] - '0');

    cart().RomLoaded = false;
    tk_.SetMenuEnabled(MenuItem::Start, false);
    tk_.SetMenuEnabled(MenuItem::Pause, false);
    tk_.SetMenuEnabled(MenuItem::Reset, false);
}

void Emu::ClearScreens(bool clearTiles) {
    ShowOwnScreens();
    screens().Pant[0].Clear();
    screens().ClearDisplay();
    screens().Sprite.Clear();
    if (clearTiles) {
        for (auto& p : screens().Pat) p.Clear();
        screens().TilesBuilt = false;
    }
    for (auto& cell : machine().SpriteMem) cell = 240;  // Y = 240 hides every sprite
    screens().RedrawAll = true;
    tk_.RequestRepaint();  // the cleared pictures are shown whole
}

void Emu::MenuOpen() {
    // Stop a running loop at the end of its block, wait until it has gone, then pause through the Pause
    // command (which resumes instead when the emulation was paused: the dialog then comes after the next pause).
    f_.Running = false;
    do {
        tk_.Yield();
        tk_.Yield();
    } while (f_.Running);
    MenuPause();

    const std::optional<FileChoice> file = tk_.AskOpenFileName(kRomFilter);
    if (!file || file->fileName.empty()) return;

    screens().Pant[0].Clear();
    OpenRom(*file);
    screens().SpritesShown = false;
    screens().RedrawAll = true;
    if (observer_) observer_->Opened(*this);
    MenuStart();
}

void Emu::OpenRom(const FileChoice& file) {
    const RomRead read = LoadRom(cart(), file.fileName);
    if (read == RomRead::Unreadable) tk_.MessageBox(kUnreadableRomText, kUnreadableRomTitle, Icon::Critical);
    if (read == RomRead::Loaded) {
        // These run even when the layout refuses the image: the tiles are then rebuilt from the unchanged
        // pattern memory.
        if (const auto refused = SetupMapper0(cart(), machine())) {
            tk_.MessageBox(refused->text, refused->title, Icon::Critical);
        } else {
            // Laid out: Start enabled; Pause disabled and unticked; Reset disabled.
            tk_.SetMenuEnabled(MenuItem::Start, true);
            tk_.SetMenuEnabled(MenuItem::Pause, false);
            tk_.SetMenuChecked(MenuItem::Pause, false);
            tk_.SetMenuEnabled(MenuItem::Reset, false);
        }
        // The one chance for waiting events to run while the tiles are decoded.
        tk_.Yield();
        BuildTileCache(machine(), screens());
        screens().RedrawAll = true;
        romTitle_ = file.fileTitle;
        if (file.fileName != symbolsRom_) LoadSymbols(file.fileName);
        // The run of a newly opened cartridge starts afresh; a state command of the last one is dropped.
        rest_ = {};
        resumePending_ = false;
        stateCommand_ = {};
        if (history_) history_->Clear();  // no state of another cartridge can be gone back to
        tk_.RomOpened(file);
    } else {
        tk_.MessageBox("There's some fault trying to open this ROM (" + file.fileTitle +
                           "), please check the path and the file itself.",
                       "Sorry", Icon::Critical);
    }
}

void Emu::SetSymbols(std::shared_ptr<Symbols> symbols, const std::string& rom, std::vector<std::string> extraFiles) {
    symbols_ = symbols ? std::move(symbols) : std::make_shared<Symbols>();
    symbolsRom_ = rom;
    extraSymbolFiles_ = std::move(extraFiles);
}

void Emu::LoadSymbols(const std::string& rom) {
    auto symbols = std::make_shared<Symbols>();
    std::vector<std::string> files = SymbolFilesBeside(rom);
    files.insert(files.end(), extraSymbolFiles_.begin(), extraSymbolFiles_.end());
    const int pages = PrgPagesOf(rom);
    for (const std::string& f : files) {
        std::vector<std::string> warnings;
        symbols->LoadFile(f, pages, warnings);
        for (std::string w : warnings) {
            // Bytes outside printable ASCII (a file name may hold any) are shown as '?'.
            for (char& c : w) c = (c >= 0x20 && c < 0x7F) ? c : '?';
            std::fprintf(stderr, "lumbra32: warning: %s\n", w.c_str());
        }
    }
    std::fflush(stderr);
    symbols_ = std::move(symbols);
    symbolsRom_ = rom;
}

void Emu::MenuStart() {
    if (cart().RomLoaded) {
        RunLoop();
    } else {
        tk_.MessageBox("You must load a ROM First !!!", "Lumbra32", Icon::Exclamation);
    }
}

void Emu::MenuPause() {
    if (f_.Paused) {
        f_.Paused = false;
        tk_.SetMenuChecked(MenuItem::Pause, false);
        tk_.Yield();
        RunLoop();
    } else {
        f_.Paused = true;
        tk_.SetMenuChecked(MenuItem::Pause, true);
        tk_.Yield();
    }
}

void Emu::MenuReset() {
    rest_ = {};
    resumePending_ = false;
    ClearScreens(false);
    ResetCpu(machine());
    MenuStart();
}

void Emu::MenuOptions() {
    // The dialog's buttons clear Paused again, so a running loop carries on after it.
    f_.Paused = true;
    tk_.ShowOptions();
}

void Emu::MenuDebugger() {
    tk_.ShowDebugger(debugger_.Toggle());
}

void Emu::DebuggerButton(int index) { debugger_.Button(index); }

void Emu::DebuggerClosed() {
    if (depth_ > 0) {
        DebuggerButton(3);
    } else {
        debugger_.TurnOff();
    }
}

void Emu::StoreFlag(const char* key, bool on) const {
    ini_.WriteSetting(setting::kSection, key, on ? setting::kOn : setting::kOff);
}

void Emu::MenuRunAheadTicks() {
    tk_.SetMenuChecked(MenuItem::RunAheadOff, runAhead_ == 0);
    tk_.SetMenuChecked(MenuItem::RunAhead1, runAhead_ == 1);
    tk_.SetMenuChecked(MenuItem::RunAhead2, runAhead_ == 2);
}

void Emu::MenuRunAhead(int frames) {
    runAhead_ = std::clamp(frames, 0, setting::kMaxRunAhead);
    ini_.WriteSetting(setting::kSection, setting::kRunAhead,
                      runAhead_ == 0 ? setting::kRunAheadOff : std::to_string(runAhead_));
    MenuRunAheadTicks();
    if (runAhead_ == 0) ShowOwnScreens();
}

void Emu::MenuSpeedLimit() {
    speedLimit_ = !speedLimit_;
    StoreFlag(setting::kSpeedLimit, speedLimit_);
    tk_.SetMenuChecked(MenuItem::SpeedLimit, speedLimit_);
}

void Emu::MenuResetVector() {
    machine().ResetUsesVector = !machine().ResetUsesVector;
    StoreFlag(setting::kResetVector, machine().ResetUsesVector);
    tk_.SetMenuChecked(MenuItem::ResetVector, machine().ResetUsesVector);
}

void Emu::MenuScaleToWindow() {
    scaleToWindow_ = !scaleToWindow_;
    StoreFlag(setting::kScaleToWindow, scaleToWindow_);
    tk_.SetMenuChecked(MenuItem::ScaleToWindow, scaleToWindow_);
}

std::string Emu::SnapshotPath() const {
    std::string folder = home_;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const bool png = ini_.ReadSetting(setting::kSection, setting::kSnapshotFormat) == setting::kPng;
    const char* extension = png ? ".png" : ".bmp";
    if (ini_.ReadSetting(setting::kSection, setting::kSnapshotNumbering) != setting::kOn)
        return folder + "snap001" + extension;
    // The lowest number whose name nothing holds yet (a file, a folder, a dangling link); none when all
    // of 001 to 999 are taken.
    for (int n = 1; n <= kMaxSnapshots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "snap%03d", n);
        const std::string path = folder + name + extension;
        std::error_code ec;
        const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
        if (st.type() == std::filesystem::file_type::not_found) return path;
    }
    return {};
}

void Emu::MenuSnapshot() {
    // The persistent image of the drawing picture at its current size, as one file replaced each time or
    // as the next numbered file. The status bar names the file written; one that cannot be written says
    // so in a box: a silent failure would look like success.
    if (createHome_) MakeUserFolder(home_);
    const std::string path = SnapshotPath();
    if (path.empty()) {
        tk_.MessageBox(SnapshotsFullText(home_), kAppTitle, Icon::Critical);
        return;
    }
    if (!WritePicture(screens().Pant[0], place_.width, place_.height, path)) {
        tk_.MessageBox(SnapshotFailedText(path), kAppTitle, Icon::Critical);
        return;
    }
    tk_.StatusMessage("Snapshot written to " + path);
}

std::string SnapshotsFullText(const std::string& folder) {
    return "No snapshot was written: snap001 to snap999 are all taken in " + folder + ".";
}

std::string SnapshotFailedText(const std::string& path) {
    return "The snapshot could not be written to " + path + ".";
}

std::string SkinFailedText(const std::string& path) {
    return "The skin picture " + path + " could not be read (JPEG, GIF and BMP pictures can be shown).";
}

void Emu::ApplyDueReleases() {
    KeyTarget() = static_cast<uint8_t>(KeyTarget() & ~releaseDue_);
    releaseDue_ = 0;
    pressedSinceFrame_ = heldThisFrame_ = 0;
}

void Emu::FrameBegins() {
    if (recorder_ || history_) {
        // While recording, the keys reached the pad at this counted frame: the frame that begins now runs
        // with all of them, and a release from now on reaches the pad only at the next counted frame.
        ApplyDueReleases();
        return;
    }
    // The frame that ended ran whole with the buttons it began with; those pressed since then began now.
    const uint8_t waiting = static_cast<uint8_t>(releaseDue_ & ~pressedSinceFrame_);
    KeyTarget() = static_cast<uint8_t>(KeyTarget() & ~waiting);
    releaseDue_ = static_cast<uint8_t>(releaseDue_ & pressedSinceFrame_);
    heldThisFrame_ = pressedSinceFrame_;
    pressedSinceFrame_ = 0;
}

void Emu::StartRecording(InputRecorder* recorder) {
    ApplyDueReleases();  // the releases waiting for a frame go to the pad they were meant for
    recorder_ = recorder;
    if (!recorder_) return;
    if (!history_) recordedPad_ = machine().PadState;
    recorder_->Record(framesCounted(), recordedPad_);
}

InputRecorder* Emu::StopRecording() {
    ApplyDueReleases();
    InputRecorder* r = recorder_;
    if (r && !history_) machine().PadState = recordedPad_;
    recorder_ = nullptr;
    return r;
}

void Emu::SetFrameSkipPanel() { tk_.SetStatusPanel(2, std::to_string(f_.FrameSkip)); }

void Emu::KeyPress(char c) {
    if (c == '+' && f_.FrameSkip < setting::kMaxFrameSkip) {
        ++f_.FrameSkip;
        SetFrameSkipPanel();
    } else if (c == '-' && f_.FrameSkip > setting::kMinFrameSkip) {
        --f_.FrameSkip;
        SetFrameSkipPanel();
    }
}

}  // namespace lumbra
