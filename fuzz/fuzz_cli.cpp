// libFuzzer target for the command line of both programs, the pad-script parser and the integer parser.
//
// Input: the arguments, separated by NUL bytes. They are parsed as the desktop program's command line and,
// with "--headless" in front, as the headless program's; the whole input is also parsed as a pad script,
// and each argument as a number.
//
// Checks (abort on failure):
// - a refusal gives one line of printable ASCII (the user's bytes escaped), never an empty reason;
// - an acceptance stores only what the options allow: no empty file names, --frames and the script's
//   frames not negative and in ascending order, --pc inside $0000-$FFFF, a ROM whenever an option of the
//   run was given or the program is the headless one;
// - the integer parser agrees with std::from_chars on every text both read, and refuses what it does not.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/parse_number.h"
#include "automation/command_line.h"

namespace {

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_cli: %s: %s\n", what, lumbra::Printable(detail).c_str());
    std::abort();
}

void CheckReason(const std::string& reason) {
    if (reason.empty()) Fail("empty reason", reason);
    for (const char c : reason) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) Fail("raw byte in reason", reason);
    }
}

void CheckSteps(const std::vector<lumbra::InputStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].frame < 0) Fail("negative frame", std::to_string(steps[i].frame));
        if (i > 0 && steps[i].frame < steps[i - 1].frame) Fail("frames out of order", std::to_string(steps[i].frame));
    }
}

void CheckParse(const std::vector<std::string>& args) {
    lumbra::RunOptions o;
    std::string error;
    if (!lumbra::ParseCommandLine(args, o, error)) {
        CheckReason(error);
        return;
    }
    if (o.help || o.version) return;  // both answer at once and look at nothing else
    if (o.frames && *o.frames < 0) Fail("negative --frames", std::to_string(*o.frames));
    if (o.pc && (*o.pc < 0 || *o.pc > 0xFFFF)) Fail("--pc out of range", std::to_string(*o.pc));
    if (o.rom.empty() && (o.headless || o.HasRunOptions())) Fail("a run without a ROM", args.empty() ? "" : args[0]);
    CheckSteps(o.input);
    // Every file-name option given was given a name: search the arguments for an empty one after it.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--home" || a == "--trace" || a == "--dump-ram" || a == "--snapshot") && args[i + 1].empty())
            Fail("empty file name accepted", a);
    }
}

// ParseNumber against the standard library's parser, in the cases both define the same way.
void CheckNumber(const std::string& text) {
    for (const int base : {10, 16}) {
        const auto mine = lumbra::ParseNumber<long>(text, {.base = base});
        long theirs = 0;
        const bool plain = !text.empty() && text[0] != '-' && text[0] != '+';
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), theirs, base);
        const bool whole = plain && end == text.data() + text.size();
        if (whole && ec == std::errc()) {
            if (!mine.ok() || mine.value != theirs) Fail("ParseNumber differs from from_chars", text);
        } else if (whole && ec == std::errc::result_out_of_range) {
            if (mine.error != lumbra::NumberError::TooLarge) Fail("overflow not reported", text);
        } else if (mine.ok()) {
            Fail("ParseNumber accepted what from_chars refuses", text);
        }
        const auto narrow = lumbra::ParseNumber<int16_t>(text, {.base = base, .allowSign = true, .min = 80, .max = 115});
        if (narrow.ok() ? (narrow.value < 80 || narrow.value > 115) : (narrow.error != lumbra::NumberError::NotANumber && narrow.value != 80 && narrow.value != 115))
            Fail("clamped value outside the range", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    for (;;) {
        const size_t nul = input.find('\0', start);
        args.emplace_back(input.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    if (args.size() > 64) return 0;

    CheckParse(args);
    std::vector<std::string> headless = args;
    headless.insert(headless.begin(), "--headless");
    CheckParse(headless);

    std::vector<lumbra::InputStep> steps;
    std::string error;
    if (lumbra::ParseInputScript(input, steps, error)) CheckSteps(steps);
    else CheckReason(error);

    for (const std::string& a : args) CheckNumber(a);
    return 0;
}
