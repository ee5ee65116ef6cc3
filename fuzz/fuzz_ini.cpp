// libFuzzer target for the settings file: arbitrary file contents, one write, and the promise that a write
// changes what exactly one (section, key) pair reads and keeps every other line.
//
// Input: the section, key and value to write, the file's bytes (raw, or as tokens), and a selector byte
// (taken from the end). The names read and the name written come mostly from the file itself (texts between
// "[" and "]", texts before "="), picked here without the settings code's parser, with letter case flipped
// now and then.
//
// Checks (abort on failure):
// - every probed pair that is not the written one (names compared trimmed of blanks and ASCII-case-folded,
//   the matching rule of the format) reads the same after the write as before;
// - when the file changed, the written pair reads back as the value trimmed, unquoted and cut to 79; when
//   the names and the value are plain (letters, digits, blanks; no line break or NUL), it must read so;
// - the file's lines are kept: at most one old line is replaced (or, as the last line without a line end,
//   gets one), and at most three lines are added in one place;
// - no temporary file is left in the folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

std::string FlipCase(std::string s) {
    for (char& c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
    return s;
}

// Lines with their line ends ("\n"-terminated pieces; the last may lack it).
std::vector<std::string> Lines(const std::string& t) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < t.size()) {
        size_t lf = t.find('\n', pos);
        size_t end = lf == std::string::npos ? t.size() : lf + 1;
        out.push_back(t.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

void AddUnique(std::vector<std::string>& v, const std::string& s, size_t limit) {
    if (v.size() >= limit) return;
    for (const auto& x : v)
        if (x == s) return;
    v.push_back(s);
}

// Candidate names, found without the format's parser: any "[...]" and any text before an "=".
void Candidates(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys) {
    for (const char* s : {"Options", "Other"}) AddUnique(sections, s, 12);
    for (const char* k : {"Resolution", "Frameskip", "CPU Cycles"}) AddUnique(keys, k, 14);
    for (const std::string& line : Lines(text)) {
        const size_t open = line.find('[');
        const size_t close = open == std::string::npos ? std::string::npos : line.find(']', open + 1);
        if (close != std::string::npos) AddUnique(sections, line.substr(open + 1, close - open - 1), 12);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) AddUnique(keys, line.substr(0, eq), 14);
    }
}

// Half of the inputs spell the file in tokens of the format (one byte each), so that duplicate sections,
// keys in odd places and mixed line ends come up far more often than from raw bytes.
std::string FromTokens(const std::string& bytes) {
    static const char* const kTokens[] = {
        "[Options]", "[ options ]", "[Other]", "[", "]", "=", ";", "\r\n", "\n", "\r", " ", "\t", "\"", "'",
        "Resolution", "FRAMESKIP", "Frameskip", "A", "b", "1", "x=y", "\r\n[Options]\r\n", "\r\nResolution=5\r\n",
        "\r\nA=\r\n", "\xE9",
    };
    constexpr size_t kCount = sizeof kTokens / sizeof kTokens[0];
    std::string out;
    for (unsigned char b : bytes) out += kTokens[b % kCount];
    return out;
}

std::string Expected(std::string_view value) {
    std::string_view v = Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, 79));
}

bool Plain(std::string_view s, bool allowAnyByte) {
    for (char c : s) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (allowAnyByte) continue;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) return false;
    }
    return true;
}

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a.c_str(), b.c_str());
    std::abort();
}

void CheckLinesKept(const std::string& before, const std::string& after) {
    const std::vector<std::string> o = Lines(before), n = Lines(after);
    size_t p = 0;
    while (p < o.size() && p < n.size() && o[p] == n[p]) ++p;
    size_t q = 0;
    while (q < o.size() - p && q < n.size() - p && o[o.size() - 1 - q] == n[n.size() - 1 - q]) ++q;
    const size_t oldMid = o.size() - p - q, newMid = n.size() - p - q;
    if (oldMid > 1 || newMid > 3) Fail("lines lost or changed", before, after);
    if (oldMid == 1 && newMid > 1) {
        // Only an unterminated last line may grow, and then only by its line end.
        const std::string& line = o[p];
        const bool last = p + 1 == o.size() && line.back() != '\n';
        const std::string grown = line + (line.back() == '\r' ? "\n" : "\r\n");
        if (!last || n[p] != grown) Fail("a kept line changed", before, after);
    }
    if (newMid > oldMid) {
        const std::string& added = n[p + newMid - 1];
        if (added.size() < 2 || added.compare(added.size() - 2, 2, "\r\n") != 0)
            Fail("an added line does not end with CRLF", before, after);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint8_t selector = in.ConsumeIntegral<uint8_t>();
    std::string section = in.ConsumeRandomLengthString(24);
    std::string key = in.ConsumeRandomLengthString(24);
    const std::string value = in.ConsumeRandomLengthString(120);
    const std::string text = (selector & 0x40) ? FromTokens(in.ConsumeRemainingBytesAsString())
                                               : in.ConsumeRemainingBytesAsString();

    // A fresh folder per input under $TMPDIR (default /tmp), removed afterwards (libFuzzer may end the
    // process without running exit handlers, so nothing is left for the end). Every write flushes the file to
    // disk, so a tmpfs (TMPDIR=/dev/shm) runs faster.
    const lumbra::test::TempDir folder("lumbra32-fuzz-ini");
    const fs::path file = folder.path() / "lumbra32.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    std::vector<std::string> sections, keys;
    Candidates(text, sections, keys);
    if (selector & 1) section = sections[(selector >> 2) % sections.size()];
    if (selector & 2) key = keys[(selector >> 4) % keys.size()];
    if (selector & 0x80) key = FlipCase(key);
    AddUnique(sections, section, 13);
    AddUnique(keys, key, 15);
    AddUnique(keys, FlipCase(key), 16);

    lumbra::Ini ini(folder.path().string());
    // The file written here is always a readable regular file: a read error is a fault.
    ini.SetReadFailureHandler([] {
        std::fprintf(stderr, "unexpected settings read failure\n");
        std::abort();
    });
    std::vector<std::string> before;
    for (const auto& s : sections)
        for (const auto& k : keys) before.push_back(ini.ReadSetting(s, k));
    const std::string writtenBefore = ini.ReadSetting(section, key);

    ini.WriteSetting(section, key, value);

    const std::string after = ReadAll(file);
    size_t i = 0;
    for (const auto& s : sections)
        for (const auto& k : keys) {
            const std::string now = ini.ReadSetting(s, k);
            const bool written = SameName(s, section) && SameName(k, key);
            if (!written && now != before[i]) Fail(("changed: [" + s + "] " + k).c_str(), before[i], now);
            ++i;
        }

    const std::string readBack = ini.ReadSetting(section, key);
    if (after != text) {
        if (readBack != Expected(value)) Fail("written value reads back wrong", Expected(value), readBack);
        CheckLinesKept(text, after);
    } else if (readBack != writtenBefore) {
        Fail("unchanged file reads differently", writtenBefore, readBack);
    }
    if (!Trim(section).empty() && !Trim(key).empty() && Plain(section, false) && Plain(key, false) &&
        Plain(value, true) && readBack != Expected(value))
        Fail("a plain write was not stored", Expected(value), readBack);

    for (const auto& e : fs::directory_iterator(folder.path()))
        // The lock file beside the settings stays, as every advisory lock file does; anything else is left over.
        if (e.path().filename() != "lumbra32.ini" && e.path().filename() != "lumbra32.ini.lock")
            Fail("left behind", e.path().string(), "");
    return 0;
}
