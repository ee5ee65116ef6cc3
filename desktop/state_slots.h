#pragma once
// The Save State and Load State menus' entries: what each of the nine slots of the open cartridge holds.
// Qt-free.
#include <optional>
#include <string>

#include "state/state_file.h"

namespace lumbra {

struct SlotEntry {
    int slot = 0;
    bool full = false;                  // a state file is there and can be read
    std::string text;                   // "&3  2 Jan 2027 18:20:05", "&3  (empty)", "&3  (cannot be read)"
    std::optional<StateFileInfo> info;  // with its picture, when full
};

// Reads and checks the state file at path for the menu entry of slot (only its picture is decompressed).
SlotEntry ReadSlotEntry(int slot, const std::string& path);

// "2 Jan 2027 18:20:05" in local time.
std::string SavedAtText(int64_t secondsSince1970);

}  // namespace lumbra
