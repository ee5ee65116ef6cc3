#include "desktop/first_start.h"

#include <filesystem>
#include <system_error>

#include "settings/ini.h"

namespace lumbra {

bool WriteFirstStartSettings(const Ini& ini) {
    std::error_code ec;
    // Anything at the place (a file, a dangling link, a folder) is left alone; so is a place that cannot
    // be looked at.
    const std::filesystem::file_status st = std::filesystem::symlink_status(ini.path(), ec);
    if (ec ? ec != std::errc::no_such_file_or_directory : st.type() != std::filesystem::file_type::not_found)
        return false;
    for (const FirstStartSetting& s : kFirstStartSettings) ini.WriteSetting(setting::kSection, s.key, s.value);
    for (const FirstStartSetting& s : kFirstStartSettings) {
        if (ini.ReadSetting(setting::kSection, s.key) != s.value) return false;
    }
    return true;
}

}  // namespace lumbra
