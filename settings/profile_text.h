#pragma once
// The profile (INI) format as text: finding a value and producing the text with one value stored. No files
// here; Ini reads and replaces the file around these.
//
// The text is taken as bytes (the file is in the system's ANSI code page, read as Latin-1): nothing is
// converted, so any byte other than the line end round-trips unchanged.
//
// What a line is:
// - Lines end with LF; a CR right before the LF (or at the very end of the text) belongs to the line end, so
//   CRLF and LF files read the same. Any other CR is an ordinary byte.
// - Blanks are spaces and tabs.
// - A section line starts (after blanks) with "[" and holds a "]"; its name is the text between the "[" and
//   the first "]", without surrounding blanks. A "[" line without "]" is not a section line.
// - A comment line starts (after blanks) with ";".
// - Any other line holding "=" is a key line: the key is the text before the first "=", the value the text
//   after it, both without surrounding blanks. If the value is then enclosed in one matching pair of quotes
//   ("..." or '...'), that one pair is removed, as the profile read does.
// - Every other line (blank lines, lines without "=", key lines before the first section line) is carried
//   along and never matched.
//
// Matching: section and key names are compared without regard to ASCII letter case (bytes above 127 must
// match exactly); the names asked for are taken without surrounding blanks, as the stored ones are. When a
// section name occurs more than once, only its first section is used, by reads and writes alike; within
// it, the first line with the key wins. So a write can change what exactly one (section, key) pair reads.
#include <optional>
#include <string>
#include <string_view>

namespace lumbra::profile {

// The value of key in section as stored (trimmed and unquoted), or nothing when the section or the key is
// missing or a name is empty.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key);

// The whole text with value stored under key in section. An existing key line has its value replaced in
// place (the key keeps its spelling and indentation, the line its line end); a new key line goes after the
// last key line of the section (right after the section line when it has none); a new section goes at the
// end of the text. New lines end with CRLF, and a last line without a line end gets one before anything is
// added after it. Every other line stays byte for byte.
//
// Refused (nothing: the caller leaves the file alone) are names and values that could not be read back as
// written, or would change how other lines read: an empty name, CR, LF or NUL anywhere, "]" in the section
// name, "=" in the key, or a key that would start a section or comment line ("[" or ";" first).
std::optional<std::string> WithValue(std::string_view text, std::string_view section, std::string_view key,
                                     std::string_view value);

// Blanks (spaces and tabs) removed from both ends.
std::string_view TrimBlanks(std::string_view s);

// Whether two names are the same without regard to ASCII letter case (bytes above 127 must match exactly).
bool SameName(std::string_view a, std::string_view b);

}  // namespace lumbra::profile
