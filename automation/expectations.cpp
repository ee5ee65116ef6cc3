#include "automation/expectations.h"

#include <array>
#include <cctype>

#include "core/file_io.h"
#include "core/parse_number.h"
#include "core/split_list.h"

#include "automation/command_line.h"
#include "automation/run_session.h"

namespace lumbra {

namespace {

std::string Rgb(uint32_t v) {
    char s[8];
    std::snprintf(s, sizeof s, "%06X", v & 0xFFFFFFu);
    return s;
}

}  // namespace

// --- picture -----------------------------------------------------------------------------------------------

std::optional<std::string> CompareSnapshot(const Surface& picture, int width, int height, const RgbPicture& want) {
    if (width != want.width || height != want.height) {
        return "snapshot differs: size " + std::to_string(width) + "x" + std::to_string(height) + ", expected " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    long count = 0;
    int firstX = 0, firstY = 0;
    uint32_t expected = 0, got = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // What the snapshot writer writes: points beyond the picture read as its back colour.
            const uint32_t have = picture.Point(x, y) & 0xFFFFFFu;
            if (have == want.at(x, y)) continue;
            if (count++ == 0) {
                firstX = x;
                firstY = y;
                expected = want.at(x, y);
                got = have;
            }
        }
    }
    if (count == 0) return std::nullopt;
    return "snapshot differs: " + std::to_string(count) + (count == 1 ? " pixel" : " pixels") + ", first at (" +
           std::to_string(firstX) + "," + std::to_string(firstY) + "): expected " + Rgb(expected) + ", got " +
           Rgb(got);
}

// --- RAM ---------------------------------------------------------------------------------------------------

bool ParseRamExpectations(std::string_view text, std::vector<RamExpectation>& out, std::string& error,
                          const Symbols* symbols) {
    out.clear();
    for (const std::string_view item : SplitAtCommas(text)) {
        const size_t eq = item.find('=');
        std::string why;
        const auto address =
            eq == std::string_view::npos ? std::nullopt : ParseAddress(item.substr(0, eq), symbols, 0, 0x7FF, why);
        const auto value = ParseNumber<int>(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1),
                                            {.base = 16, .min = 0, .max = 0xFF});
        if (!address || !value.ok()) {
            error = "bad --expect-ram item \"" + PrintableCut(item) +
                    "\" (expected ADDR=HEX, ADDR 0-7FF in hexadecimal or a name, HEX 00-FF in hexadecimal)";
            return false;
        }
        out.push_back({*address, value.value});
    }
    return true;
}

std::optional<std::string> CompareRam(const Machine& m, const std::vector<RamExpectation>& cells) {
    std::string text;
    for (const RamExpectation& e : cells) {
        const int have = m.CpuMem[e.address] & 0xFF;
        if (have == e.value) continue;
        char cell[48];
        std::snprintf(cell, sizeof cell, "%s$%04X expected %02X, got %02X", text.empty() ? "" : "; ", e.address,
                      e.value, have);
        text += cell;
    }
    if (text.empty()) return std::nullopt;
    return "ram differs: " + text;
}

// --- trace -------------------------------------------------------------------------------------------------

namespace {

// A trace line cut into its fields: "PPPP  BB BB BB  MNE OPERAND   A:XX X:XX Y:XX P:XX SP:XX CYC:N".
struct TraceFields {
    std::string pc, bytes, instruction;
    // A, X, Y, P, SP, CYC in that order; nothing for a field the line does not have.
    std::array<std::optional<std::string>, 6> regs;
};

constexpr const char* kRegNames[6] = {"A", "X", "Y", "P", "SP", "CYC"};

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsByte(std::string_view t) { return t.size() == 2 && ParseNumber<int>(t, {.base = 16}).ok(); }

TraceFields Split(std::string_view line) {
    // Every field is compared without the case of its letters: hex digits in any case, and the mnemonics
    // and register names are upper case in every trace.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) tokens.push_back(Upper(line.substr(start, i - start)));
    }
    TraceFields f;
    size_t t = 0;
    auto append = [](std::string& to, std::string_view s) {
        if (!to.empty()) to += ' ';
        to += s;
    };
    if (t < tokens.size()) f.pc = Upper(tokens[t++]);
    for (int n = 0; n < 3 && t < tokens.size() && IsByte(tokens[t]); ++n) append(f.bytes, Upper(tokens[t++]));
    // The instruction runs up to the first register field.
    for (; t < tokens.size() && tokens[t].rfind("A:", 0) != 0; ++t) append(f.instruction, tokens[t]);
    for (; t < tokens.size(); ++t) {
        const size_t colon = tokens[t].find(':');
        for (int r = 0; r < 6; ++r) {
            if (colon != std::string::npos && tokens[t].substr(0, colon) == kRegNames[r]) {
                f.regs[r] = Upper(tokens[t].substr(colon + 1));
            }
        }
    }
    return f;
}

}  // namespace

std::optional<std::string> CompareTraceLine(std::string_view golden, std::string_view actual) {
    const TraceFields want = Split(golden), have = Split(actual);
    std::string text;
    auto differ = [&](const char* name, const std::string& w, const std::string& h) {
        if (w == h) return;
        if (!text.empty()) text += "; ";
        // The fields come from the user's file: escaped for the terminal, and a long one cut.
        text += std::string(name) + " expected " + (w.empty() ? "nothing" : PrintableCut(w)) + ", got " +
                (h.empty() ? "nothing" : PrintableCut(h));
    };
    differ("PC", want.pc, have.pc);
    differ("bytes", want.bytes, have.bytes);
    differ("instruction", want.instruction, have.instruction);
    for (int r = 0; r < 6; ++r) {
        // Only CYC may be left out of a golden line.
        if (r == 5 && !want.regs[r]) continue;
        differ(kRegNames[r], want.regs[r].value_or(""), have.regs[r].value_or(""));
    }
    if (text.empty()) return std::nullopt;
    return text;
}

bool TraceComparer::NextGoldenLine(std::string& line) {
    // A trace line is about 80 bytes; a longer golden line than kMaxGoldenLine is no trace line.
    return ReadBoundedLine(golden_.get(), line, kMaxGoldenLine, tooLong_);
}

std::string TraceComparer::TooLongText(uint64_t line) {
    return "golden trace line " + std::to_string(line) + " is longer than " + std::to_string(kMaxGoldenLine) +
           " bytes";
}

bool TraceComparer::BeforeInstruction(const Machine& m, int cyclesInCall) {
    if (difference_) return false;
    ++line_;
    std::string golden;
    if (!NextGoldenLine(golden)) {
        difference_ = "trace differs at line " + std::to_string(line_) + ": the golden trace ended first";
        return false;
    }
    if (tooLong_) {
        difference_ = TooLongText(line_);
        return false;
    }
    const std::string actual = TraceLine(m, m.TotalCycles + static_cast<uint64_t>(cyclesInCall));
    if (auto d = CompareTraceLine(golden, actual)) {
        difference_ = "trace differs at line " + std::to_string(line_) + ": " + *d;
        return false;
    }
    return true;
}

std::optional<std::string> TraceComparer::Result() {
    if (!difference_) {
        std::string golden;
        if (NextGoldenLine(golden)) {
            difference_ = tooLong_ ? TooLongText(line_ + 1)
                                   : "trace differs at line " + std::to_string(line_ + 1) + ": the run ended first";
        }
    }
    return difference_;
}

}  // namespace lumbra
