#include "settings/profile_text.h"

#include <cstddef>

namespace lumbra::profile {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewLine = "\r\n";  // the line end the profile format writes

// One line of the text: [begin, contentEnd) is its content, [contentEnd, end) its line end ("\r\n", "\n",
// a lone "\r" at the very end of the text, or nothing on an unterminated last line).
struct Line {
    size_t begin = 0, contentEnd = 0, end = 0;
};

bool NextLine(std::string_view t, size_t& pos, Line& line) {
    if (pos >= t.size()) return false;
    const size_t lf = t.find('\n', pos);
    const size_t end = lf == std::string_view::npos ? t.size() : lf + 1;
    size_t contentEnd = lf == std::string_view::npos ? t.size() : lf;
    if (contentEnd > pos && t[contentEnd - 1] == '\r') --contentEnd;
    line = {pos, contentEnd, end};
    pos = end;
    return true;
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key lines: trimmed and unquoted
    size_t nameEnd = 0;      // key lines: offset in the content just past the key name
};

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

Parsed Parse(std::string_view content) {
    Parsed p;
    const size_t first = content.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return p;
    if (content[first] == '[') {
        const size_t close = content.find(']', first + 1);
        if (close == std::string_view::npos) return p;
        p.kind = Kind::Section;
        p.name = TrimBlanks(content.substr(first + 1, close - first - 1));
        return p;
    }
    if (content[first] == ';') return p;
    const size_t eq = content.find('=', first);
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(content.substr(first, eq - first));
    p.nameEnd = first + p.name.size();
    p.value = Unquote(TrimBlanks(content.substr(eq + 1)));
    return p;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// The line end to add after the text's last line when it has none, so that what follows starts a line of
// its own. A lone CR at the end already counts as the line end, so only the LF is missing then.
std::string_view MissingLineEnd(std::string_view t) {
    if (t.empty() || t.back() == '\n') return {};
    return t.back() == '\r' ? std::string_view("\n") : kNewLine;
}

// Where the section and the key are, for a write.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;          // the first line of the key in the section
    size_t keyNameEnd = 0;  // in keyLine's content
    Line anchor;           // the last key line of the section, or its section line
};

Place Locate(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    size_t pos = 0;
    Line line;
    while (NextLine(text, pos, line)) {
        const Parsed p = Parse(text.substr(line.begin, line.contentEnd - line.begin));
        if (p.kind == Kind::Section) {
            if (place.sectionFound) break;  // only the first section of that name counts
            if (SameName(p.name, section)) {
                place.sectionFound = true;
                place.anchor = line;
            }
        } else if (p.kind == Kind::Key && place.sectionFound) {
            place.anchor = line;
            if (!place.keyFound && SameName(p.name, key)) {
                place.keyFound = true;
                place.keyLine = line;
                place.keyNameEnd = p.nameEnd;
            }
        }
    }
    return place;
}

}  // namespace

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    const size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return s.substr(s.size());
    const size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (section.empty() || key.empty()) return std::nullopt;
    bool inSection = false;
    size_t pos = 0;
    Line line;
    while (NextLine(text, pos, line)) {
        const Parsed p = Parse(text.substr(line.begin, line.contentEnd - line.begin));
        if (p.kind == Kind::Section) {
            if (inSection) return std::nullopt;  // left the first section of that name without finding the key
            inSection = SameName(p.name, section);
        } else if (p.kind == Kind::Key && inSection && SameName(p.name, key)) {
            return std::string(p.value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> WithValue(std::string_view text, std::string_view section, std::string_view key,
                                     std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (section.empty() || key.empty()) return std::nullopt;
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return std::nullopt;
    if (section.find(']') != section.npos) return std::nullopt;
    if (key.find('=') != key.npos || key.front() == '[' || key.front() == ';') return std::nullopt;

    const Place place = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (place.keyFound) {
        // Replace everything after the key name up to the line end: "Key = old" becomes "Key=new".
        const size_t from = place.keyLine.begin + place.keyNameEnd;
        out.append(text.substr(0, from));
        out += '=';
        out.append(value);
        out.append(text.substr(place.keyLine.contentEnd));
    } else if (place.sectionFound) {
        const size_t at = place.anchor.end;
        out.append(text.substr(0, at));
        out.append(MissingLineEnd(text.substr(0, at)));
        out.append(key);
        out += '=';
        out.append(value);
        out.append(kNewLine);
        out.append(text.substr(at));
    } else {
        out.append(text);
        out.append(MissingLineEnd(text));
        out += '[';
        out.append(section);
        out += ']';
        out.append(kNewLine);
        out.append(key);
        out += '=';
        out.append(value);
        out.append(kNewLine);
    }
    return out;
}

}  // namespace lumbra::profile
