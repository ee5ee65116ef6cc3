// The mapper-0 layout: program pages at $8000-$FFFF, the last character page at PPU $0000-$1FFF.
#include <string>

#include "cart/cartridge.h"
#include "core/cpu6502.h"

namespace lumbra {

namespace {

constexpr int kPrgPageBytes = 16384;
constexpr int kChrPageBytes = 8192;

// RomData as LoadRom fills it always holds RomSize bytes, so every index below is inside it. A cartridge
// put together some other way may not: bytes beyond the buffer (or before it) then read as 0 rather
// than outside it.
uint8_t RomByte(const Cartridge& cart, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= cart.RomData.size()) return 0;
    return cart.RomData[static_cast<size_t>(index)];
}

std::optional<MapperRefusal> Refused(int pages, const char* kind, const char* title) {
    if (pages == 1 || pages == 2) return std::nullopt;
    return MapperRefusal{
        "Lumbra 32 don't know how to handle ROMs of Mapper 0 with " + std::to_string(pages) + " " + kind + " pages !",
        title};
}

}  // namespace

std::optional<MapperRefusal> SetupMapper0(Cartridge& cart, Machine& m) {
    // Only the first failing count is reported; a refusal writes nothing at all.
    if (auto r = Refused(cart.Header.PrgPages, "PRG", "God Damn !...")) return r;
    if (auto r = Refused(cart.Header.ChrPages, "CHR", "Ó Fezes !")) return r;

    // One page is seen at both $8000 and $C000; two pages fill $8000-$FFFF in order.
    const int32_t upper = cart.Header.PrgPages == 1 ? 0 : kPrgPageBytes;
    for (int32_t n = 0; n < kPrgPageBytes; ++n) {
        m.CpuMem[0x8000 + n] = RomByte(cart, n);
        m.CpuMem[0xC000 + n] = RomByte(cart, upper + n);
    }
    // The last character page of the image (the second of two; the first is not laid out).
    const int32_t chr = cart.RomSize - kChrPageBytes;
    for (int32_t n = 0; n < kChrPageBytes; ++n) m.PpuMem[n] = RomByte(cart, chr + n);

    ResetCpu(m);
    cart.RomLoaded = true;
    return std::nullopt;
}

}  // namespace lumbra
