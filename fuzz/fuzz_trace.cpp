// libFuzzer target for the trace comparison: two arbitrary lines (split at the first line break), the golden
// and the run's, compared field by field.
//
// Checks (abort on failure):
// - a line compared with itself shows no difference;
// - a difference names a field first ("PC expected ...", "A expected ..."), holds only printable ASCII (the
//   golden bytes are escaped), and stays short: every field shown is cut, so its length is bounded whatever
//   the lines hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/expectations.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view a, std::string_view b) {
    std::fprintf(stderr, "fuzz_trace: %s\n  golden: %.*s\n  actual: %.*s\n", what, static_cast<int>(a.size()),
                 a.data(), static_cast<int>(b.size()), b.data());
    std::abort();
}

bool NamesAField(std::string_view text) {
    for (const char* name : {"PC", "bytes", "instruction", "A", "X", "Y", "P", "SP", "CYC"}) {
        const std::string prefix = std::string(name) + " expected ";
        if (text.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void CheckDifference(const std::string& d, std::string_view a, std::string_view b) {
    if (!NamesAField(d)) Fail("a difference that names no field", a, b);
    for (const char c : d) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            Fail("a byte of the lines reached the message unescaped", a, b);
    }
    // Nine fields, each shown twice, at most 64 bytes escaped to 4 each plus " ... N more bytes".
    if (d.size() > 9 * (2 * (64 * 4 + 40) + 40)) Fail("a difference message too long", a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t br = input.find('\n');
    const std::string_view golden = input.substr(0, br);
    const std::string_view actual = br == std::string_view::npos ? std::string_view() : input.substr(br + 1);
    for (const std::string_view line : {golden, actual}) {
        if (lumbra::CompareTraceLine(line, line)) Fail("a line differs from itself", line, line);
    }
    if (const auto d = lumbra::CompareTraceLine(golden, actual)) CheckDifference(*d, golden, actual);
    return 0;
}
