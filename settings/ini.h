#pragma once
// The settings file "lumbra32.ini" in the program's folder, in the profile (INI) format. Every call opens
// the file afresh; nothing is cached.
#include <string>

namespace lumbra {

class Toolkit;

class Ini {
public:
    // folder: the program's folder (or --home). tk receives the read-error message and the end.
    Ini(std::string folder, Toolkit* tk);

    // The value under Key in Section (both matched without regard to case), at most 79 characters;
    // the empty text when the file, the section or the key is missing.
    std::string ReadSetting(const std::string& section, const std::string& key) const;
    // Stores Value, creating the file, the section or the key; replaces the file atomically; silent on failure.
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    Toolkit* tk_;
};

}  // namespace lumbra
