// Random memory images run through every interpreter entry. The point is what the sanitizer build sees: no
// fetch, pointer, stack, bus, port or DMA access may leave its array, and no arithmetic may overflow,
// whatever the cells and registers hold. Programs end quickly (most random opcodes are not emulated); each
// end is caught and the run goes on from another random RegPC.
#include <cstdint>
#include <string>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using test::Rng;

struct CountingHook : TraceHook {
    bool BeforeInstruction(const Machine&, int) override {
        ++calls;
        return true;
    }
    int calls = 0;
};

constexpr int kImages = 3000;
constexpr int kCallsPerImage = 12;

TEST(CpuRandomTest, ArbitraryImagesStayInsideTheirArrays) {
    auto owner = test::MakeMachine();
    Machine& m = *owner;
    Rng rng{0x9E3779B97F4A7C15ULL};
    CountingHook hook;
    uint64_t ends = 0;

    for (int image = 0; image < kImages; ++image) {
        // Three images in four hold bytes, as the interpreter and the cartridge store them; the fourth holds
        // arbitrary 16-bit cells and registers and a RegPC anywhere in 32 bits.
        const bool wide = image % 4 == 3;
        if (image % 4 == 0) {
            // Whatever a wide image left in the picture memories could be read back into a byte image.
            m.PpuMem.fill(0);
            m.SpriteMem.fill(0);
            m.SpriteAddr = 0;
            m.VramAddr = 0;
        }
        for (int a = 0; a < 0x10000; a += 4) {
            const uint64_t r = rng.Next();
            for (int k = 0; k < 4; ++k) {
                const auto v = static_cast<uint16_t>(r >> (16 * k));
                m.CpuMem[a + k] = static_cast<Cell>(wide ? v : (v & 0xFF));
            }
        }
        auto reg = [&] { return static_cast<int16_t>(wide ? static_cast<int16_t>(rng.Next()) : rng.Below(256)); };
        auto pc = [&] { return wide ? static_cast<int32_t>(rng.Next()) : rng.Below(0x10000); };
        m.RegA = reg();
        m.RegX = reg();
        m.RegY = reg();
        m.RegSP = reg();
        m.RegPC = pc();
        m.EffAddr = wide ? static_cast<int32_t>(rng.Next()) : rng.Below(0x10000);
        SetStatusByte(m, rng.Below(256) & ~0x08);  // decimal mode would end most runs at once

        for (int call = 0; call < kCallsPerImage; ++call) {
            const auto budget = static_cast<int16_t>(rng.Below(1000) - 8);
            CpuRun run{};
            switch (call % 4) {
                case 0: case 1: run = ExecuteCpu(m, budget); break;
                case 2: run = ExecuteCpuFlat(m, budget); break;
                default: run = ExecuteCpuTraced(m, budget, hook); break;
            }
            if (IsFault(run.stop)) {
                ++ends;
                m.RegPC = pc();
            }
            if (rng.Below(4) == 0) EnterNmi(m);
        }
        if (!wide) {
            // Byte images stay byte images: the interpreter only ever stores 0..255.
            for (int a = 0; a < 0x10000; ++a) ASSERT_EQ(m.CpuMem[a] & ~0xFF, 0) << "image " << image << " at " << a;
            for (int16_t r : {m.RegA, m.RegX, m.RegY, m.RegSP}) ASSERT_EQ(r & ~0xFF, 0) << "image " << image;
        }
    }
    // The storage beyond the address space is never written, whatever ran.
    for (int a = 0x10000; a < kCpuMemStorage; ++a) ASSERT_EQ(m.CpuMem[a], 0) << a;
    EXPECT_GT(ends, 0u);
    EXPECT_GT(hook.calls, 0);
    EXPECT_GT(m.TotalInstructions, static_cast<uint64_t>(kImages));
    RecordProperty("instructions", std::to_string(m.TotalInstructions));
    RecordProperty("ends", std::to_string(ends));
}

}  // namespace
}  // namespace lumbra
