#pragma once
// The settings file "lumbra32.ini" in the program's folder, in the profile (INI) format. Every call opens
// the file afresh; nothing is cached. How lines are read and matched is in settings/profile_text.h: names
// without regard to ASCII case, values trimmed of blanks and of one pair of enclosing quotes, bytes kept as
// they are (the file is ANSI text, taken as Latin-1: no conversion, so any byte round-trips).
#include <functional>
#include <optional>
#include <string>

namespace lumbra {

// The settings file of a settings folder: FOLDER/lumbra32.ini (just the name for an empty folder).
std::string SettingsPath(const std::string& folder);

class Ini {
public:
    // folder: the settings folder (settings/settings_folder.h). createFolder: the folder is made (mode 0700)
    // before the first write when it is missing.
    explicit Ini(std::string folder, bool createFolder = false);

    // A read: the value under Key in Section (both matched without regard to case), at most 79 characters,
    // the empty text when the file, the section or the key is missing; failed when the file exists but
    // cannot be read (the value is then empty).
    struct Read {
        std::string value;
        bool failed = false;
    };
    Read ReadValue(const std::string& section, const std::string& key) const;
    // The value of ReadValue. A failed read calls the failure handler first (the front end shows its
    // message and ends the program there); without one it just reads as empty.
    std::string ReadSetting(const std::string& section, const std::string& key) const;
    void SetReadFailureHandler(std::function<void()> handler) { onReadFailure_ = std::move(handler); }
    // Stores Value, creating the file, the section or the key; replaces the file atomically; silent on failure
    // (the old file then stays as it was). Names or values that cannot be stored faithfully (line breaks,
    // NUL, "=" in the key, ...) write nothing.
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) const;
    // Changes the file in one replace, under the settings lock (settings_file::SettingsLock), the file read
    // afresh inside it: change gets the file's bytes (empty for a missing file) and gives the new bytes, or
    // nothing to leave the file as it is. A file that cannot be read is never replaced.
    void Update(const std::function<std::optional<std::string>(const std::string& bytes)>& change) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string createFolder_;  // empty: the folder is never made here
    std::function<void()> onReadFailure_;
};

}  // namespace lumbra
