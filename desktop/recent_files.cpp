#include "desktop/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "settings/ini.h"
#include "settings/profile_text.h"
#include "settings/settings_file.h"

namespace lumbra::recent {

namespace {

std::string Key(int index) { return "File" + std::to_string(index + 1); }

bool MustEscape(unsigned char c, bool atAnEnd) {
    if (c == '%' || c < 0x20 || c == 0x7F || c == '"' || c == '\'') return true;
    return atAnEnd && (c == ' ' || c == '\t');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string Encode(const std::string& fileName) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < fileName.size(); ++i) {
        const auto c = static_cast<unsigned char>(fileName[i]);
        if (MustEscape(c, i == 0 || i + 1 == fileName.size())) {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Decode(const std::string& stored) {
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '%' && i + 2 < stored.size() && HexValue(stored[i + 1]) >= 0 && HexValue(stored[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(stored[i + 1]) * 16 + HexValue(stored[i + 2]));
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

std::vector<std::string> ListIn(const std::string& bytes) {
    std::vector<std::string> files;
    for (int i = 0; i < kMaxFiles; ++i) {
        const std::optional<std::string> value = profile::FindValue(bytes, kSection, Key(i));
        if (!value || value->empty()) continue;
        const std::string name = Decode(*value);
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
    return files;
}

std::optional<std::string> WithList(const std::string& bytes, const std::vector<std::string>& files) {
    std::string text = bytes;
    for (int i = 0; i < kMaxFiles; ++i) {
        std::optional<std::string> next;
        if (i < static_cast<int>(files.size())) {
            next = profile::WithValue(text, kSection, Key(i), Encode(files[i]));
        } else {
            // A key beyond the list is emptied when it holds a name; one that is not there is not added.
            const std::optional<std::string> value = profile::FindValue(text, kSection, Key(i));
            if (!value || value->empty()) continue;
            next = profile::WithValue(text, kSection, Key(i), std::string());
        }
        if (!next) return std::nullopt;  // a name the file cannot hold: nothing is written
        text = std::move(*next);
    }
    return text;
}

std::vector<std::string> Read(const Ini& ini) {
    // Read whole: a value may be longer than the 79 characters that ReadSetting keeps.
    const settings_file::ReadResult file = settings_file::ReadWhole(ini.path());
    if (file.status != settings_file::ReadStatus::Ok) return {};
    return ListIn(file.bytes);
}

void Write(const Ini& ini, const std::vector<std::string>& files) {
    ini.Update([&](const std::string& bytes) { return WithList(bytes, files); });
}

std::vector<std::string> WithNewest(const std::vector<std::string>& files, const std::string& fileName) {
    std::vector<std::string> out{fileName};
    for (const std::string& f : files)
        if (f != fileName && static_cast<int>(out.size()) < kMaxFiles) out.push_back(f);
    return out;
}

std::vector<std::string> Without(const std::vector<std::string>& files, const std::string& fileName) {
    std::vector<std::string> out;
    for (const std::string& f : files)
        if (f != fileName) out.push_back(f);
    return out;
}

std::string AbsoluteName(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
    return ec ? fileName : absolute.string();
}

// Both read the list inside the update, under the settings lock, so a name another window added in the
// meantime stays.
void Remember(const Ini& ini, const std::string& fileName) {
    ini.Update([&](const std::string& bytes) { return WithList(bytes, WithNewest(ListIn(bytes), fileName)); });
}

void Forget(const Ini& ini, const std::string& fileName) {
    ini.Update([&](const std::string& bytes) { return WithList(bytes, Without(ListIn(bytes), fileName)); });
}

}  // namespace lumbra::recent
