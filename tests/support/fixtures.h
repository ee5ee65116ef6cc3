#pragma once
// Small fixtures shared by the test programs: temporary folders (temp_dir.h) and iNES images built from bytes.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lumbra::test {

std::vector<uint8_t> ReadFile(const std::string& path);

// The folder of the published test data, or empty when it is absent (LUMBRA_TESTDATA overrides).
std::string TestDataDir();

// A 16 KB program page for $C000-$FFFF (mirrored at $8000) with code placed at given addresses and the
// three vectors set.
class PrgBuilder {
public:
    PrgBuilder();
    // Places bytes at a CPU address in $8000-$FFFF (one page: $8000 and $C000 are the same bytes).
    PrgBuilder& At(uint16_t address, std::initializer_list<uint8_t> bytes);
    PrgBuilder& At(uint16_t address, const std::vector<uint8_t>& bytes);
    PrgBuilder& Nmi(uint16_t address);
    PrgBuilder& Reset(uint16_t address);
    PrgBuilder& Brk(uint16_t address);
    const std::vector<uint8_t>& bytes() const { return prg_; }

private:
    std::vector<uint8_t> prg_;
};

// An iNES image: header ("NES", $1A, page counts, flags) followed by the PRG and CHR data as given.
std::vector<uint8_t> MakeInes(const std::vector<uint8_t>& prg, const std::vector<uint8_t>& chr, int prgPages = 1,
                              int chrPages = 1, uint8_t flags6 = 0, uint8_t flags7 = 0);

}  // namespace lumbra::test
