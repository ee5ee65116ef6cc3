// Save states of the emulator: the raw form, the files, and the slot commands of the Emulation menu.
#include "session/emu_state.h"

#include <ctime>
#include <filesystem>

#include "core/file_io.h"
#include "settings/settings_folder.h"

namespace lumbra {

void SaveState(const Emu& emu, std::vector<uint8_t>& out) {
    const Console& c = emu.console();
    const SequencerState q = emu.Sequencer();
    EncodeState({c.machine(), c.screens(), q}, c.cart().ImageHash, emu.KeepsDisplayPicture(), out);
}

std::vector<uint8_t> SaveState(const Emu& emu) {
    std::vector<uint8_t> out;
    SaveState(emu, out);
    return out;
}

LoadResult LoadState(Emu& emu, std::span<const uint8_t> state) {
    bool hadDisplay = false;
    SequencerState q;
    const LoadResult r = DecodeState(emu.console(), state, q, &hadDisplay);
    if (!r) return r;
    emu.SetSequencer(q);
    if (!hadDisplay && emu.KeepsDisplayPicture()) emu.RebuildDisplayPicture();
    emu.toolkit().RequestRepaint();
    return r;
}

std::string SaveStateFile(const Emu& emu) {
    const Console& c = emu.console();
    const std::vector<uint8_t> raw = SaveState(emu);
    StateFileInfo info;
    info.cartridgeName = emu.romTitle();
    info.cartridge = c.cart().ImageHash;
    info.frames = emu.framesCounted();
    info.savedAt = static_cast<int64_t>(std::time(nullptr));
    return EncodeStateFile(info, c.screens().Pant[0], raw);
}

LoadResult CheckStateFile(const Emu& emu, std::span<const uint8_t> bytes, std::vector<uint8_t>& raw) {
    const Console& c = emu.console();
    StateFileInfo info;
    LoadResult r = DecodeStateFile(bytes, info, &raw);
    if (!r) return r;
    if (!c.cart().RomLoaded || info.cartridge != c.cart().ImageHash) {
        r.error = StateError::OtherCartridge;
        r.cartridgeName = info.cartridgeName;
        return r;
    }
    // Only the raw state's header is looked at here; all of it is checked when it is applied, and a
    // refusal then changes nothing either.
    SequencerState q;
    Sha256Digest cart;
    if (!PeekState(raw, q, cart)) r.error = StateError::Damaged;
    return r;
}

// --- the slot commands -----------------------------------------------------------------------------------

namespace {
std::string SlotText(int slot) { return "State " + std::to_string(slot); }
}  // namespace

std::string Emu::StateSlotPath(int slot) const {
    std::string path = home_;
    if (!path.empty() && path.back() != '/') path += '/';
    // The cartridge's file title, with any '/' kept out of the name (a title never has one; defensive), and
    // cut to 100 bytes (not inside a UTF-8 character) so that the name stays within the file system's 255:
    // the hash tells cartridges apart anyway.
    std::string title = romTitle_;
    for (char& c : title)
        if (c == '/') c = '_';
    if (title.size() > 100) {
        size_t cut = 100;
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
        title.resize(cut);
    }
    return path + "states/" + title + "-" + HexDigits(console_->cart().ImageHash, 8) + "-" + std::to_string(slot) + ".state";
}

bool Emu::StateCommandsEnabled() const {
    const bool stepMode = debugger_.stepping();
    return console_->cart().RomLoaded && !stepMode;
}

void Emu::MenuSaveState(int slot) {
    if (slot < 1 || slot > 9 || !StateCommandsEnabled()) return;
    if (depth_ > 0) {
        stateCommand_ = {slot, false, {}};
        return;
    }
    SaveStateNow(slot);
}

void Emu::MenuLoadState(int slot) {
    if (slot < 1 || slot > 9 || !StateCommandsEnabled()) return;
    const std::string path = StateSlotPath(slot);
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        // Nothing there is an empty slot; something there that cannot be read (a folder, no permission) is
        // said in a box.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tk_.StatusMessage(SlotText(slot) + " is empty");
        } else {
            tk_.MessageBox(path + " cannot be read.", kAppTitle, Icon::Exclamation);
        }
        return;
    }
    // The file is checked now, so that a refusal is said at once and nothing else happens.
    std::vector<uint8_t> raw;
    const LoadResult r = CheckStateFile(*this, *bytes, raw);
    if (!r) {
        tk_.MessageBox(RefusalText(path, r, romTitle_), kAppTitle, Icon::Exclamation);
        return;
    }
    if (recorder_) {
        // The recording could not replay what follows: it holds no loaded state.
        StopRecording();
        tk_.RecordingStopped();
        tk_.MessageBox("Record Input has stopped: a recording cannot replay a loaded state.", kAppTitle,
                       Icon::Information);
    }
    if (depth_ > 0) {
        stateCommand_ = {slot, true, std::move(raw)};
        return;
    }
    LoadStateNow(slot, raw);
}

void Emu::RunStateCommand() {
    StateCommand c = std::move(stateCommand_);
    stateCommand_ = {};
    if (c.load) {
        LoadStateNow(c.slot, c.raw);
    } else {
        SaveStateNow(c.slot);
    }
}

void Emu::SaveStateNow(int slot) {
    const std::string path = StateSlotPath(slot);
    if (createHome_) MakeUserFolder(home_);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeUserFolder(folder) || !ReplaceFile(path, SaveStateFile(*this))) {
        tk_.MessageBox("The state could not be written to " + path + ".", kAppTitle, Icon::Critical);
        return;
    }
    tk_.StatusMessage(SlotText(slot) + " saved");
}

LoadResult Emu::LoadSessionState(std::span<const uint8_t> raw) {
    // The frames counted go on as they were: the session's count, which --frames, the pad script and the
    // recording use, counts from the loaded state. The pad is the player's, not the state's.
    const uint8_t held = machine().PadState;
    const long frames = framesCounted();
    const LoadResult r = LoadState(*this, raw);
    machine().PadState = held;
    console_->SetFramesCounted(frames);
    return r;
}

void Emu::LoadStateNow(int slot, const std::vector<uint8_t>& raw) {
    const LoadResult r = LoadSessionState(raw);
    stateDue_ = true;  // rewind's history keeps the loaded state: no frame before it runs into it again
    if (!r) {
        tk_.MessageBox(RefusalText(StateSlotPath(slot), r, romTitle_), kAppTitle, Icon::Exclamation);
        return;
    }
    tk_.StatusMessage(SlotText(slot) + " loaded");
}

}  // namespace lumbra
