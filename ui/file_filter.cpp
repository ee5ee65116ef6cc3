/*
 * Splits the filter at '|' and takes the parts two at a time, a description and then its patterns,
 * so each pair becomes one entry. "JPG (*.jpg)|*.jpg" comes out as "JPG (*.jpg *.JPG)".
 */
#include "ui/file_filter.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lumbra {

namespace {

// Empty parts are kept, so "a||b" gives "a", "" and "b"; dropping one would shift later
// descriptions into pattern places.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cast to unsigned char is needed because the C case functions are undefined for negative
// values other than EOF.
std::string Cased(std::string s, int (*f)(int)) {
    for (char& c : s) c = static_cast<char>(f(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string QtFileFilter(const std::string& filter) {
    if (filter.empty()) return {};
    const std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string desc = Trimmed(parts[i]);
        if (!desc.empty() && desc.back() == ')') {
            // The last '(' is taken, so "Games (old) (*.nes)" keeps "Games (old)".
            const size_t open = desc.rfind('(');
            if (open != std::string::npos) desc = Trimmed(desc.substr(0, open));
        }
        std::vector<std::string> patterns;
        const std::string given = i + 1 < parts.size() ? parts[i + 1] : std::string("*");
        for (const std::string& raw : Split(given, ';')) {
            const std::string p = Trimmed(raw);
            if (p.empty()) continue;
            // The given spelling goes first and repeats are dropped: "*.NES" adds only "*.nes".
            for (const std::string& v : {p, Cased(p, ::tolower), Cased(p, ::toupper)})
                if (std::find(patterns.begin(), patterns.end(), v) == patterns.end()) patterns.push_back(v);
        }
        if (patterns.empty()) patterns.push_back("*");
        std::string joined;
        for (const std::string& p : patterns) joined += (joined.empty() ? "" : " ") + p;
        if (!out.empty()) out += ";;";
        out += (desc.empty() ? std::string() : desc + " ") + "(" + joined + ")";
    }
    return out;
}

}  // namespace lumbra
