// libFuzzer target for the program's names and conditions: a symbol file of each form (.dbg, .mlb, .nl) from
// arbitrary text, then a condition, a watchpoint and an address read against its names and evaluated on a
// machine whose registers and memory come from the input too.
//
// Input: a selector byte (the form), the file's text and the texts of the condition, the watch and the
// address, separated by NUL bytes; the rest fills registers and memory.
//
// Checks (abort on failure):
// - every warning names the file ("NAME:LINE: ..."), and at most one comes from a file;
// - an address that reads is within the range asked for;
// - a watch that reads has its range in order and inside the space;
// - evaluating a condition twice on the same machine gives the same value (it reads without side effects).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "debug/expression.h"
#include "debug/symbols.h"
#include "debug/watchpoints.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_symbols: %s\n", what);
        std::abort();
    }
}

std::string Part(FuzzedDataProvider& in) {
    std::string s;
    while (in.remaining_bytes() > 0) {
        const char c = in.ConsumeIntegral<char>();
        if (c == '\0') break;
        s += c;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const char* const kNames[] = {"game.dbg", "game.mlb", "game.nes.0.nl", "game.nes.ram.nl"};
    const std::string path = kNames[in.ConsumeIntegralInRange<int>(0, 3)];
    const int pages = in.ConsumeIntegralInRange<int>(0, 3);
    const std::string text = Part(in);
    const std::string condition = Part(in), watch = Part(in), address = Part(in);

    lumbra::Symbols symbols;
    std::vector<std::string> warnings;
    symbols.LoadText(path, text, pages, warnings);
    Check(warnings.size() <= 1, "more than one warning for one file");
    for (const std::string& w : warnings) Check(w.rfind(path, 0) == 0, "a warning that does not name the file");

    std::string error;
    if (const auto a = lumbra::ParseAddress(address, &symbols, 0, 0x7FF, error)) {
        Check(*a >= 0 && *a <= 0x7FF, "an address outside the range asked for");
    }
    if (const auto w = lumbra::ParseWatch(watch, lumbra::WatchKind::Access, &symbols, error)) {
        Check(w->first <= w->last && w->first >= 0 && w->last <= 0xFFFF, "a watch range out of order or space");
        lumbra::Watchpoints watches;
        watches.Add(*w);
    }
    auto m = std::make_unique<lumbra::Machine>();
    m->RegA = in.ConsumeIntegral<int16_t>();
    m->RegX = in.ConsumeIntegral<int16_t>();
    m->RegPC = in.ConsumeIntegral<int32_t>();
    for (size_t i = 0; in.remaining_bytes() > 0 && i < 0x10000; ++i) m->CpuMem[i] = in.ConsumeIntegral<int16_t>();
    if (const auto e = lumbra::Expression::Parse(condition, &symbols, error)) {
        Check(e->Evaluate(*m) == e->Evaluate(*m), "a condition that changes what it reads");
    }
    return 0;
}
