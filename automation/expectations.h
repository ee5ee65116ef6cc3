#pragma once
// Self-checking runs: the final picture, cells of RAM and the trace of a run compared with what they are
// expected to be. Each comparison gives nothing when all agrees, or one line that names the first
// difference (for RAM: every differing cell).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/c_file.h"
#include "core/cpu6502.h"
#include "video/bmp_reader.h"
#include "video/surface.h"
#include "debug/symbols.h"

namespace lumbra {

// The top-left width x height of a picture (what a snapshot of it writes) against an expected picture:
// "snapshot differs: 12 pixels, first at (40,17): expected FFFFFF, got 808080", or the two sizes.
std::optional<std::string> CompareSnapshot(const Surface& picture, int width, int height, const RgbPicture& want);

// One expected RAM cell: CpuMem[address] (address 0..$7FF) holds value (0..255).
struct RamExpectation {
    int address = 0;
    int value = 0;
};

// Parses "0010=12,0011=00" (hexadecimal; addresses 0-7FF, values 00-FF); with symbols, an address may be a
// name or a name plus an offset ("score=05,score+1=00"). False with a reason otherwise.
bool ParseRamExpectations(std::string_view text, std::vector<RamExpectation>& out, std::string& error,
                          const Symbols* symbols = nullptr);

// "ram differs: $0010 expected 12, got 05; $0011 expected 00, got 01", every differing cell in the
// order given.
std::optional<std::string> CompareRam(const Machine& m, const std::vector<RamExpectation>& cells);

// Compares one trace line with its golden line field by field (PC, bytes, instruction, A, X, Y, P, SP, CYC),
// spacing and the case of hex digits aside (the instruction's operand included); a golden line without a CYC
// field skips that field. Gives the differing fields, "A expected 36, got 00; P expected 24, got 26", or
// nothing; the fields shown are escaped for the terminal and a long one is cut (PrintableCut).
std::optional<std::string> CompareTraceLine(std::string_view golden, std::string_view actual);

// Compares each traced line, as it is produced, with the same line of a golden trace, and stops the
// interpreter before the first instruction whose line differs.
class TraceComparer : public TraceHook {
public:
    explicit TraceComparer(CFile golden) : golden_(std::move(golden)) {}
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override;
    // After the run: the first difference, "trace differs at line 500: ...", including a golden trace
    // that has more lines than the run produced. Nothing when they agree.
    std::optional<std::string> Result();

    // The longest golden line read; a longer one is a difference: "golden trace line N is longer than 4096
    // bytes".
    static constexpr size_t kMaxGoldenLine = 4096;

private:
    bool NextGoldenLine(std::string& line);
    static std::string TooLongText(uint64_t line);
    bool tooLong_ = false;
    CFile golden_;
    uint64_t line_ = 0;
    std::optional<std::string> difference_;
};

}  // namespace lumbra
