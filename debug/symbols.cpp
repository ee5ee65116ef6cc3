#include "debug/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "cart/cartridge.h"
#include "core/file_io.h"
#include "core/parse_number.h"

namespace lumbra {

namespace {

// Symbol files are small; one larger than this is no symbol file and is not read whole.
constexpr size_t kMaxSymbolFile = 64u << 20;

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.' || c == ':'; }

// "0x1F" (ld65) or plain hexadecimal digits.
std::optional<int32_t> Hex32(std::string_view s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    const auto n = ParseNumber<int32_t>(s, {.base = 16, .min = 0});
    if (!n.ok()) return std::nullopt;
    return n.value;
}

// The key=value fields of a .dbg line after its record type; quoted values lose their quotes.
std::unordered_map<std::string_view, std::string_view> Fields(std::string_view rest) {
    std::unordered_map<std::string_view, std::string_view> f;
    size_t i = 0;
    while (i < rest.size()) {
        const size_t eq = rest.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string_view key = Trim(rest.substr(i, eq - i));
        size_t end;
        std::string_view value;
        if (eq + 1 < rest.size() && rest[eq + 1] == '"') {
            const size_t close = rest.find('"', eq + 2);
            if (close == std::string_view::npos) break;
            value = rest.substr(eq + 2, close - eq - 2);
            end = rest.find(',', close);
        } else {
            end = rest.find(',', eq);
            value = rest.substr(eq + 1, (end == std::string_view::npos ? rest.size() : end) - eq - 1);
        }
        f[key] = value;
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return f;
}

std::string Where(const std::string& path, size_t line) { return path + ":" + std::to_string(line) + ": "; }

// Calls each(lineNumber, line) for every line of text (CR LF or LF).
template <class F>
void EachLine(std::string_view text, F each) {
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        each(++number, line);
        start = end + 1;
    }
}

}  // namespace

void Symbols::Add(const std::string& name, int32_t address, bool label) {
    if (name.empty()) return;
    byName_.emplace(name, address);
    (label ? labelAt_ : constantAt_).emplace(address, name);
}

void Symbols::AddLine(int32_t address, SourceLine line) { lineAt_.emplace(address, std::move(line)); }

std::optional<int32_t> Symbols::Find(std::string_view name) const {
    if (auto it = byName_.find(std::string(name)); it != byName_.end()) return it->second;
    const size_t colons = name.rfind("::");
    if (colons != std::string_view::npos) return Find(name.substr(colons + 2));
    return std::nullopt;
}

const std::string* Symbols::NameAt(int32_t address) const {
    if (address >= 0x0800 && address < 0x2000) address &= 0x07FF;
    if (auto it = labelAt_.find(address); it != labelAt_.end()) return &it->second;
    if (auto it = constantAt_.find(address); it != constantAt_.end()) return &it->second;
    return nullptr;
}

const std::string* Symbols::LabelAt(int32_t address) const {
    auto it = labelAt_.find(address);
    return it == labelAt_.end() ? nullptr : &it->second;
}

const SourceLine* Symbols::LineAt(int32_t address) const {
    auto it = lineAt_.find(address);
    return it == lineAt_.end() ? nullptr : &it->second;
}

bool Symbols::LoadFile(const std::string& path, int prgPages, std::vector<std::string>& warnings) {
    const auto bytes = ReadRegularFile(path, kMaxSymbolFile);
    if (!bytes) {
        warnings.push_back("cannot read " + path);
        return false;
    }
    LoadText(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), prgPages,
             warnings);
    return true;
}

void Symbols::LoadText(const std::string& path, std::string_view text, int prgPages,
                       std::vector<std::string>& warnings) {
    if (EndsWith(path, ".dbg")) {
        LoadDbg(path, text, warnings);
    } else if (EndsWith(path, ".mlb")) {
        LoadMlb(path, text, prgPages, warnings);
    } else if (EndsWith(path, ".nl")) {
        LoadNl(path, text, warnings);
    } else {
        warnings.push_back(path + ": not a symbol file (the name must end in .dbg, .mlb or .nl)");
    }
}

// ld65's debug file: one record a line, "TYPE<tab>key=value,...". The records used: seg (start address of
// each segment), span (a byte range of a segment), line (a source line and the spans it produced), file
// (the source names) and sym (labels, with type=lab, and constants, with type=equ). Imports have no value
// and are skipped; ld65's generated macro locals too.
void Symbols::LoadDbg(const std::string& path, std::string_view text, std::vector<std::string>& warnings) {
    std::unordered_map<int, int32_t> segStart;
    std::unordered_set<int> outsideCpu;
    struct Span {
        int seg;
        int32_t start;
    };
    std::unordered_map<int, Span> spans;
    std::unordered_map<int, std::string> files;
    struct Line {
        int file, line;
        std::string_view spans;
    };
    std::vector<Line> lines;
    // Constants share values (a RAM cell and a button bit may both be $10): the one a value shows is the
    // name referenced most often, over every scope that defines it.
    std::unordered_map<std::string, int> refs;
    std::unordered_map<std::string, int32_t> constants;
    std::unordered_map<int, std::string> labelNames;
    struct Local {
        int parent;
        std::string name;
        int32_t value;
    };
    std::vector<Local> locals;
    bool warned = false;
    const auto bad = [&](size_t number, const std::string& why) {
        // One warning per file: the first line that cannot be read names it.
        if (!warned) warnings.push_back(Where(path, number) + why);
        warned = true;
    };
    const auto number = [](std::string_view s) -> std::optional<int> {
        const auto n = ParseNumber<int>(s, {.min = 0});
        if (!n.ok()) return std::nullopt;
        return n.value;
    };
    bool any = false;
    EachLine(text, [&](size_t n, std::string_view line) {
        if (Trim(line).empty()) return;
        size_t sep = 0;
        while (sep < line.size() && !std::isspace(static_cast<unsigned char>(line[sep]))) ++sep;
        const std::string_view type = line.substr(0, sep);
        auto f = Fields(line.substr(sep));
        if (type == "version") {
            any = true;
            if (f["major"] != "2") bad(n, "version " + std::string(f["major"]) + " of the debug file is not read");
            return;
        }
        if (type == "info" || type == "mod" || type == "lib" || type == "scope" || type == "type" ||
            type == "csym") {
            return;
        }
        if (type != "seg" && type != "span" && type != "file" && type != "line" && type != "sym") {
            bad(n, "unknown record " + std::string(type));
            return;
        }
        const auto id = number(f["id"]);
        if (!id) {
            bad(n, "a " + std::string(type) + " record without a valid id");
            return;
        }
        if (type == "seg") {
            const auto start = Hex32(f["start"]);
            if (!start) return bad(n, "segment without a start address");
            segStart[*id] = *start;
            // Read-only segments below $6000 (the header, character ROM) are outside the CPU's space.
            if (f["type"] == "ro" && *start < 0x6000) outsideCpu.insert(*id);
        } else if (type == "span") {
            const auto seg = number(f["seg"]);
            const auto start = number(f["start"]);
            if (!seg || !start) return bad(n, "span without a segment or start");
            spans[*id] = {*seg, *start};
        } else if (type == "file") {
            files[*id] = std::filesystem::path(std::string(f["name"])).filename().string();
        } else if (type == "line") {
            const auto file = number(f["file"]);
            const auto ln = number(f["line"]);
            if (!file || !ln) return bad(n, "line record without a file or line");
            // Only lines of the assembler's own source (type 0 or none), not macro expansions.
            if (f.count("span") && (f["type"].empty() || f["type"] == "0" || f["type"] == "1"))
                lines.push_back({*file, *ln, f["span"]});
        } else if (type == "sym") {
            const std::string_view symType = f["type"];
            if (symType == "imp") return;
            const std::string_view name = f["name"];
            if (name.empty()) return bad(n, "symbol without a name");
            if (name.starts_with("LOCAL-MACRO_SYMBOL")) return;
            // A variable of the assembler (.set) is defined again and again; its value here is only the
            // last one, which names nothing.
            if (f["def"].find('+') != std::string_view::npos) return;
            if (!f.count("val")) return;
            const auto val = Hex32(f["val"]);
            if (!val) return bad(n, "symbol " + std::string(name) + " with a bad value");
            std::string key(name);
            if (symType == "lab") {
                if (auto seg = number(f["seg"]); seg && outsideCpu.count(*seg)) return;
                // A cheap local ("@loop") is found by its own name and by its parent's ("main@loop").
                if (f.count("parent")) {
                    if (auto p = number(f["parent"])) locals.push_back({*p, key, *val});
                } else {
                    labelNames[*id] = key;
                }
                Add(key, *val, true);
                return;
            }
            const std::string_view ref = f["ref"];
            int count = ref.empty() ? 0 : 1;
            for (const char c : ref) count += c == '+';
            refs[key] += count;
            byName_.emplace(key, *val);
            constants.emplace(key, *val);
        }
    });
    for (const Local& l : locals) {
        if (auto p = labelNames.find(l.parent); p != labelNames.end()) byName_.emplace(p->second + l.name, l.value);
    }
    std::unordered_map<int32_t, std::string> best;
    for (const auto& [name, value] : constants) {
        auto& b = best[value];
        if (b.empty() || refs[name] > refs[b] || (refs[name] == refs[b] && name < b)) b = name;
    }
    for (const auto& [value, name] : best) constantAt_.emplace(value, name);
    if (!any && !text.empty() && !warned) warnings.push_back(Where(path, 1) + "not an ld65 debug file (no version line)");
    // Each source line's first span gives the address of the instruction it produced.
    for (const Line& l : lines) {
        const std::string_view first = l.spans.substr(0, l.spans.find('+'));
        const auto spanId = number(first);
        if (!spanId) continue;
        auto s = spans.find(*spanId);
        if (s == spans.end()) continue;
        auto seg = segStart.find(s->second.seg);
        if (seg == segStart.end()) continue;
        auto file = files.find(l.file);
        AddLine(seg->second + s->second.start, {file == files.end() ? "?" : file->second, l.line});
    }
}

// One label a line: "TYPE:ADDRESS[-END]:NAME[:COMMENT]" in hexadecimal. P: program-ROM offset; R: the
// console's RAM; S and W: cartridge RAM at $6000; G: a register (a CPU address). The long type names
// (NesPrgRom, NesInternalRam, NesSaveRam, NesWorkRam, NesMemory) are taken too.
void Symbols::LoadMlb(const std::string& path, std::string_view text, int prgPages,
                      std::vector<std::string>& warnings) {
    bool warned = false;
    EachLine(text, [&](size_t n, std::string_view line) {
        if (Trim(line).empty()) return;
        const size_t c1 = line.find(':');
        const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) {
            if (!warned) warnings.push_back(Where(path, n) + "expected TYPE:ADDRESS:NAME");
            warned = true;
            return;
        }
        const std::string_view type = line.substr(0, c1);
        std::string_view addr = line.substr(c1 + 1, c2 - c1 - 1);
        addr = addr.substr(0, addr.find('-'));
        const size_t c3 = line.find(':', c2 + 1);
        const std::string name(Trim(line.substr(c2 + 1, c3 == std::string_view::npos ? c3 : c3 - c2 - 1)));
        const auto a = Hex32(addr);
        std::optional<int32_t> cpu;
        if (a) {
            if (type == "P" || type == "NesPrgRom") {
                if (*a < prgPages * 0x4000) cpu = (prgPages <= 1 ? 0xC000 : 0x8000) + *a;
            } else if (type == "R" || type == "NesInternalRam") {
                if (*a < 0x800) cpu = *a;
            } else if (type == "S" || type == "W" || type == "NesSaveRam" || type == "NesWorkRam") {
                if (*a < 0x2000) cpu = 0x6000 + *a;
            } else if (type == "G" || type == "NesMemory") {
                if (*a <= 0xFFFF) cpu = *a;
            }
        }
        if (!cpu) {
            if (!warned) warnings.push_back(Where(path, n) + "no CPU address for \"" + std::string(line) + "\"");
            warned = true;
            return;
        }
        // A comment-only line ("P:0010::text", no name) is nothing to load.
        if (!name.empty()) Add(name, *cpu);
    });
}

// One label a line: "$ADDRESS#NAME#COMMENT" (or "$ADDRESS/SIZE#..."), the address a CPU address.
void Symbols::LoadNl(const std::string& path, std::string_view text, std::vector<std::string>& warnings) {
    bool warned = false;
    EachLine(text, [&](size_t n, std::string_view line) {
        if (Trim(line).empty()) return;
        const size_t h1 = line.find('#');
        const size_t h2 = h1 == std::string_view::npos ? h1 : line.find('#', h1 + 1);
        std::optional<int32_t> a;
        if (h1 != std::string_view::npos && line[0] == '$') {
            std::string_view addr = line.substr(1, h1 - 1);
            a = Hex32(addr.substr(0, addr.find('/')));
        }
        const std::string name(h1 == std::string_view::npos
                                   ? std::string_view()
                                   : Trim(line.substr(h1 + 1, h2 == std::string_view::npos ? h2 : h2 - h1 - 1)));
        if (!a || *a > 0xFFFF) {
            if (!warned) warnings.push_back(Where(path, n) + "expected $ADDRESS#NAME#");
            warned = true;
            return;
        }
        // "$C000##text" is a comment without a name.
        if (!name.empty()) Add(name, *a);
    });
}

std::vector<std::string> SymbolFilesBeside(const std::string& romPath) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    std::string stem = romPath;
    if (EndsWith(stem, ".nes") || EndsWith(stem, ".NES")) stem.resize(stem.size() - 4);
    for (const std::string& c : {stem + ".dbg", romPath + ".dbg", stem + ".mlb", romPath + ".0.nl",
                                 romPath + ".1.nl", romPath + ".ram.nl"}) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec) &&
            std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
            candidates.push_back(c);
        }
    }
    return candidates;
}

int PrgPagesOf(const std::string& romPath) {
    const std::optional<RomHeader> h = ReadRomHeader(romPath);
    if (!h || std::memcmp(h->Signature, "NES", 3) != 0) return 1;
    return h->PrgPages == 0 ? 1 : h->PrgPages;
}

std::optional<int32_t> ParseAddress(std::string_view text, const Symbols* symbols, int32_t min, int32_t max,
                                    std::string& error) {
    const std::string_view whole = text;
    // Hexadecimal digits only, as every option writes them (no "0x").
    const auto hex = [](std::string_view t) -> std::optional<int32_t> {
        const auto n = ParseNumber<int32_t>(t, {.base = 16, .min = 0});
        if (!n.ok()) return std::nullopt;
        return n.value;
    };
    const auto term = [&](std::string_view t) -> std::optional<int32_t> {
        t = Trim(t);
        if (!t.empty() && t[0] == '$') return hex(t.substr(1));
        if (symbols && !t.empty() && IsNameStart(t[0])) {
            if (auto v = symbols->Find(t)) return v;
        }
        return hex(t);
    };
    // The offset follows the last + or - that is not the first character.
    size_t op = std::string_view::npos;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '+' || text[i] == '-') op = i;
    std::optional<int64_t> value;
    if (op == std::string_view::npos) {
        if (auto v = term(text)) value = *v;
    } else {
        const auto base = term(text.substr(0, op));
        const auto offset = term(text.substr(op + 1));
        if (base && offset) value = text[op] == '+' ? int64_t{*base} + *offset : int64_t{*base} - *offset;
    }
    if (!value) {
        bool nameLike = !whole.empty() && (IsNameStart(whole[0]));
        for (char c : whole) nameLike = nameLike && (IsNameChar(c) || c == '+' || c == '-' || c == '$');
        error = nameLike && symbols ? "unknown name or bad address" : "bad address";
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        char range[40];
        std::snprintf(range, sizeof range, "outside $%X-$%X", static_cast<unsigned>(min), static_cast<unsigned>(max));
        error = range;
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

}  // namespace lumbra
