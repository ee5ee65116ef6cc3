// The mapper-0 layout: where the pages go, the refusals, and that a refusal changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/cartridge.h"
#include "fresh_machine.h"

namespace lumbra {
namespace {


constexpr Cell kSentinel = 0x1234;  // never a byte, so any write shows

class Mapper0 : public ::testing::Test {
protected:
    void SetUp() override {
        m = test::MakeMachine();
        m->CpuMem.fill(kSentinel);
        m->PpuMem.fill(kSentinel);
    }
    // A cartridge as the loader leaves it: RomSize bytes, every byte naming its index.
    void Make(int prg, int chr) {
        cart.Header.PrgPages = static_cast<uint8_t>(prg);
        cart.Header.ChrPages = static_cast<uint8_t>(chr);
        cart.RomSize = (chr + 2 * prg) * 8192;
        cart.RomData.resize(static_cast<size_t>(cart.RomSize));
        for (size_t i = 0; i < cart.RomData.size(); ++i) cart.RomData[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 13));
    }
    std::unique_ptr<Machine> m;
    Cartridge cart;
};

struct LayoutCase {
    int prg, chr;
};

class Mapper0Layout : public Mapper0, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Mapper0Layout, LaysPagesAndResets) {
    const auto [prg, chr] = GetParam();
    Make(prg, chr);
    m->ResetUsesVector = true;  // so the reset shows: PC from the vector just laid out
    EXPECT_EQ(SetupMapper0(cart, *m), std::nullopt);

    const size_t upper = prg == 1 ? 0 : 16384;  // one page is mirrored at $C000
    for (size_t n = 0; n < 16384; ++n) {
        ASSERT_EQ(m->CpuMem[0x8000 + n], cart.RomData[n]) << n;
        ASSERT_EQ(m->CpuMem[0xC000 + n], cart.RomData[upper + n]) << n;
    }
    const size_t lastChr = static_cast<size_t>(cart.RomSize) - 8192;  // the second of two CHR pages
    for (size_t n = 0; n < 8192; ++n) ASSERT_EQ(m->PpuMem[n], cart.RomData[lastChr + n]) << n;
    // Nothing else is written: RAM, ports, name tables, palette, and the cell past $FFFF.
    for (int a = 0; a < 0x8000; ++a) ASSERT_EQ(m->CpuMem[a], kSentinel) << a;
    for (int a = 0x10000; a < kCpuMemStorage; ++a) ASSERT_EQ(m->CpuMem[a], kSentinel) << a;
    for (int a = 0x2000; a < kPpuMemCells; ++a) ASSERT_EQ(m->PpuMem[a], kSentinel) << a;

    EXPECT_EQ(m->RegPC, m->CpuMem[0xFFFC] + 256 * m->CpuMem[0xFFFD]);
    EXPECT_TRUE(m->FlagI);
    EXPECT_TRUE(cart.RomLoaded);
}

INSTANTIATE_TEST_SUITE_P(PageCounts, Mapper0Layout,
                         ::testing::Values(LayoutCase{1, 1}, LayoutCase{1, 2}, LayoutCase{2, 1}, LayoutCase{2, 2}),
                         [](const auto& info) {
                             return "Prg" + std::to_string(info.param.prg) + "Chr" + std::to_string(info.param.chr);
                         });

struct RefusalCase {
    int prg, chr;
    MapperRefusal refusal;
};

class Mapper0Refusal : public Mapper0, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Mapper0Refusal, NamesTheFirstFailingCountAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    Make(c.prg, c.chr);
    m->ResetUsesVector = true;
    m->RegPC = 0x4321;
    cart.RomLoaded = true;  // an earlier image still counts as loaded
    EXPECT_EQ(SetupMapper0(cart, *m), c.refusal);
    EXPECT_TRUE(cart.RomLoaded);
    EXPECT_EQ(m->RegPC, 0x4321);  // no reset
    for (int a = 0; a < kCpuMemStorage; ++a) ASSERT_EQ(m->CpuMem[a], kSentinel) << a;
    for (int a = 0; a < kPpuMemCells; ++a) ASSERT_EQ(m->PpuMem[a], kSentinel) << a;
}

MapperRefusal Prg(int n) {
    return {"Lumbra 32 don't know how to handle ROMs of Mapper 0 with " + std::to_string(n) + " PRG pages !",
            "God Damn !..."};
}
MapperRefusal Chr(int n) {
    return {"Lumbra 32 don't know how to handle ROMs of Mapper 0 with " + std::to_string(n) + " CHR pages !",
            "Ó Fezes !"};
}

INSTANTIATE_TEST_SUITE_P(PageCounts, Mapper0Refusal,
                         ::testing::Values(RefusalCase{0, 0, Prg(0)}, RefusalCase{0, 1, Prg(0)},
                                           RefusalCase{3, 0, Prg(3)},  // the CHR count is not reported too
                                           RefusalCase{255, 255, Prg(255)},
                                           RefusalCase{2, 0, Chr(0)},  // character RAM cartridges
                                           RefusalCase{1, 3, Chr(3)}, RefusalCase{1, 200, Chr(200)}),
                         [](const auto& info) {
                             return "Prg" + std::to_string(info.param.prg) + "Chr" + std::to_string(info.param.chr);
                         });

// A cartridge whose buffer is shorter than its page counts say (not one the loader makes): the missing
// bytes are laid out as zeros and nothing is read outside the buffer.
TEST_F(Mapper0, ShortBufferLaysZerosForTheMissingBytes) {
    Make(2, 1);
    cart.RomData.resize(20000);
    SetupMapper0(cart, *m);
    EXPECT_EQ(m->CpuMem[0x8000 + 19999], cart.RomData[19999]);
    EXPECT_EQ(m->CpuMem[0x8000 + 20000], 0);
    EXPECT_EQ(m->CpuMem[0xFFFF], 0);
    EXPECT_EQ(m->PpuMem[0x0000], 0);
    EXPECT_EQ(m->PpuMem[0x1FFF], 0);

    cart.RomSize = 100;  // even a size below one page keeps every index inside the buffer
    SetupMapper0(cart, *m);
    EXPECT_EQ(m->PpuMem[0x1FFF], cart.RomData[99]);
    EXPECT_EQ(m->PpuMem[0x1FFF - 100], 0);  // index -1
    EXPECT_TRUE(cart.RomLoaded);
}

}  // namespace
}  // namespace lumbra
