#include "desktop/state_slots.h"

#include <sys/stat.h>

#include <ctime>

namespace lumbra {

std::string SavedAtText(int64_t secondsSince1970) {
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "?";
    char text[64];
    std::strftime(text, sizeof text, "%e %b %Y %H:%M:%S", &local);
    std::string s = text;
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return s;
}

SlotEntry ReadSlotEntry(int slot, const std::string& path) {
    SlotEntry e;
    e.slot = slot;
    const std::string key = std::string("&").append(std::to_string(slot)).append("  ");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        e.text = key + "(empty)";
        return e;
    }
    StateFileInfo info;
    const auto bytes = ReadWholeFile(path);
    if (!bytes || !DecodeStateFile(*bytes, info, nullptr)) {
        e.text = key + "(cannot be read)";
        return e;
    }
    e.full = true;
    e.text = key + SavedAtText(info.savedAt);
    e.info = std::move(info);
    return e;
}

}  // namespace lumbra
