#pragma once
// File > Recent: the last cartridges opened, newest first, kept in section "Recent" of the settings file
// under the keys "File1".."File5". Qt-free.
//
// A value holds the file name's bytes as they are, so names in any encoding round-trip; only the bytes the
// settings file cannot hold faithfully are written as "%XX" (two hex digits): "%" itself, control bytes
// (line ends among them), quotes, and blanks at either end of the name (the file format trims those).
#include <optional>
#include <string>
#include <vector>

namespace lumbra {

class Ini;

namespace recent {

inline constexpr const char* kSection = "Recent";
inline constexpr int kMaxFiles = 5;

// The stored form of a file name, and back. A "%" not followed by two hex digits is taken as it stands.
std::string Encode(const std::string& fileName);
std::string Decode(const std::string& stored);

// The list as stored: File1 first; empty keys and duplicates are skipped, at most kMaxFiles names. A
// settings file that cannot be read gives an empty list (the Recent menu is no reason to end the program).
std::vector<std::string> Read(const Ini& ini);
// The same from the settings file's bytes.
std::vector<std::string> ListIn(const std::string& bytes);
// Stores the list (at most kMaxFiles names) as File1..File5 in one replace of the settings file; keys
// beyond the list that hold a name are emptied.
void Write(const Ini& ini, const std::vector<std::string>& files);
// The settings file's bytes with the list stored; nothing when a name cannot be stored faithfully.
std::optional<std::string> WithList(const std::string& bytes, const std::vector<std::string>& files);

// The list with fileName first: newest first, without duplicates, at most kMaxFiles names.
std::vector<std::string> WithNewest(const std::vector<std::string>& files, const std::string& fileName);
// The list without fileName.
std::vector<std::string> Without(const std::vector<std::string>& files, const std::string& fileName);

// The name as the list keeps it: made absolute against the current folder, so that an entry stays valid
// when the program starts elsewhere. Nothing else is changed (no symbolic link is followed).
std::string AbsoluteName(const std::string& fileName);

// Records an opened cartridge: reads the list, puts the name first and stores it.
void Remember(const Ini& ini, const std::string& fileName);
// Removes a name from the stored list.
void Forget(const Ini& ini, const std::string& fileName);

}  // namespace recent
}  // namespace lumbra
