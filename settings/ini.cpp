#include "settings/ini.h"

#include <filesystem>
#include <optional>

#include "settings/profile_text.h"
#include "settings/settings_folder.h"
#include "settings/settings_file.h"

namespace lumbra {

namespace {

constexpr const char* kFileName = "lumbra32.ini";
// The profile read fills an 80-character buffer and keeps one place for the terminator.
constexpr size_t kMaxValueLength = 79;

}  // namespace

std::string SettingsPath(const std::string& folder) {
    if (folder.empty()) return kFileName;
    return (std::filesystem::path(folder) / kFileName).string();
}

Ini::Ini(std::string folder, bool createFolder)
    : path_(SettingsPath(folder)), createFolder_(createFolder ? folder : std::string()) {}

Ini::Read Ini::ReadValue(const std::string& section, const std::string& key) const {
    // A settings file that is there but cannot be read fails; a missing one just reads as empty.
    const settings_file::ReadResult file = settings_file::ReadWhole(path_);
    if (file.status == settings_file::ReadStatus::Error) return {{}, true};
    std::optional<std::string> value = profile::FindValue(file.bytes, section, key);
    if (!value) return {};
    if (value->size() > kMaxValueLength) value->resize(kMaxValueLength);
    return {*value, false};
}

std::string Ini::ReadSetting(const std::string& section, const std::string& key) const {
    Read r = ReadValue(section, key);
    if (r.failed && onReadFailure_) onReadFailure_();
    return std::move(r.value);
}

void Ini::WriteSetting(const std::string& section, const std::string& key, const std::string& value) const {
    Update([&](const std::string& bytes) { return profile::WithValue(bytes, section, key, value); });
}

void Ini::Update(const std::function<std::optional<std::string>(const std::string& bytes)>& change) const {
    // Failures are silent, and none of them touches the old file: an unreadable file is not replaced (its
    // content would be lost), a refused change writes nothing, a failed write leaves the old file in place.
    // A first look without the lock: a change that changes nothing makes no folder and takes no lock.
    settings_file::ReadResult file = settings_file::ReadWhole(path_);
    if (file.status == settings_file::ReadStatus::Error) return;
    std::optional<std::string> text = change(file.bytes);
    if (!text || (file.status == settings_file::ReadStatus::Ok && *text == file.bytes)) return;
    if (!createFolder_.empty() && !MakeUserFolder(createFolder_)) return;
    // Then read again and change under the lock, so that a change another program made in between stays.
    const settings_file::SettingsLock lock(path_);
    file = settings_file::ReadWhole(path_);
    if (file.status == settings_file::ReadStatus::Error) return;
    text = change(file.bytes);
    if (!text || (file.status == settings_file::ReadStatus::Ok && *text == file.bytes)) return;  // already stored
    settings_file::ReplaceAtomically(path_, *text);
}

}  // namespace lumbra
