#include "fixtures.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace lumbra::test {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PrgBuilder::PrgBuilder() : prg_(16384, 0) {}

PrgBuilder& PrgBuilder::At(uint16_t address, std::initializer_list<uint8_t> bytes) {
    return At(address, std::vector<uint8_t>(bytes));
}

PrgBuilder& PrgBuilder::At(uint16_t address, const std::vector<uint8_t>& bytes) {
    // Keeps the low 14 bits, so $8000 and $C000 both give offset 0 and $FFFC gives 0x3FFC. Bytes
    // running past the end of the page make at() throw instead of wrapping round.
    size_t offset = address & 0x3FFF;
    for (uint8_t b : bytes) prg_.at(offset++) = b;
    return *this;
}

// Vectors are stored low byte first: Brk(0xC000) puts 00 C0 at offsets 0x3FFE and 0x3FFF.
PrgBuilder& PrgBuilder::Nmi(uint16_t a) { return At(0xFFFA, {uint8_t(a & 0xFF), uint8_t(a >> 8)}); }
PrgBuilder& PrgBuilder::Reset(uint16_t a) { return At(0xFFFC, {uint8_t(a & 0xFF), uint8_t(a >> 8)}); }
PrgBuilder& PrgBuilder::Brk(uint16_t a) { return At(0xFFFE, {uint8_t(a & 0xFF), uint8_t(a >> 8)}); }

std::vector<uint8_t> MakeInes(const std::vector<uint8_t>& prg, const std::vector<uint8_t>& chr, int prgPages,
                              int chrPages, uint8_t flags6, uint8_t flags7) {
    // The eight bytes not listed are zero. The page counts are written as given and not checked
    // against the data sizes.
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, uint8_t(prgPages), uint8_t(chrPages), flags6, flags7};
    std::vector<uint8_t> out(16 + prg.size() + chr.size());
    size_t n = 0;
    for (uint8_t b : header) out[n++] = b;
    for (uint8_t b : prg) out[n++] = b;
    for (uint8_t b : chr) out[n++] = b;
    return out;
}

std::string TestDataDir() {
    std::string dir;
    if (const char* env = std::getenv("LUMBRA_TESTDATA"); env && *env) {
        dir = env;
    } else {
#ifdef LUMBRA_TESTDATA_DEFAULT
        dir = LUMBRA_TESTDATA_DEFAULT;
#endif
    }
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return {};
    return dir;
}

}  // namespace lumbra::test
