#pragma once
// The ways test programs report, headless: a port whose first write ends the run with the value as the exit
// status (--exit-on-write), a port whose bytes go to standard output (--print-port), and the status block at
// $6000 that many published test programs use (--test-rom): status $80 while running, $81 when the test wants
// a reset, $00-$7F its result; the signature DE B0 61 at $6001-$6003 says the block is valid, and a
// NUL-terminated text at $6004 says what happened.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/nes_hardware.h"

namespace lumbra {

class Emu;

// The exit statuses of --test-rom beyond the test's own result.
inline constexpr int kTestTimedOut = 124;   // --frames ran out before a result (as timeout(1) says)
inline constexpr int kTestWantsReset = 125;  // status $81: this console has no reset to give

class TestPorts : public DataAccessHook {
public:
    TestPorts(Emu& emu, std::optional<int32_t> exitOnWrite, std::optional<int32_t> printPort, bool testRom,
              std::FILE* out = stdout);

    void Read(Machine&, int32_t, Cell, int32_t) override {}
    void Write(Machine& m, int32_t address, Cell value, int32_t ppuAddress) override;

    // The status the program reported, once it has: the run then ends.
    std::optional<int> status() const { return status_; }
    // After the run: prints the test's text on stdout and, when it did not finish or asked for a reset, one
    // line on stderr. Returns the exit status the protocols give (nothing without one).
    std::optional<int> Finish(const Machine& m, long frames);

private:
    Emu& emu_;
    std::optional<int32_t> exitOnWrite_, printPort_;
    bool testRom_;
    std::FILE* out_;
    std::optional<int> status_;
};

// The text at $6004: printable bytes as they are, others escaped; up to the NUL or $7FFF.
std::string TestRomText(const Machine& m);

}  // namespace lumbra
