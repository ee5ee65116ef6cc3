#include "console/console.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace lumbra {
namespace {

// Main at $C000: LDA #$80, STA $2000 (NMI on), then INC $10 and a JMP back for ever. NMI at $D000: INC $11,
// INC $0203 (sprite 0's X) and a sprite DMA from page 2, so sprite 0 moves each frame; RTI.
std::unique_ptr<Console> Counting() {
    auto c = std::make_unique<Console>();
    Machine& m = c->machine();
    auto poke = [&](int address, std::initializer_list<int> bytes) {
        for (int b : bytes) m.CpuMem[address++] = static_cast<Cell>(b);
    };
    poke(0xC000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0xE6, 0x10, 0x4C, 0x05, 0xC0});
    poke(0xD000, {0xE6, 0x11, 0xEE, 0x03, 0x02, 0xA9, 0x02, 0x8D, 0x14, 0x40, 0x40});
    poke(0xFFFA, {0x00, 0xD0});
    m.RegPC = 0xC000;
    m.RegSP = 0xFF;
    return c;
}

TEST(ConsoleTest, AFrameIsCountedEveryThirtyTwoBlocksAndDrawnAsTheSkipSays) {
    for (int skip : {0, 1, 3}) {
        SCOPED_TRACE(skip);
        auto c = Counting();
        int blocks = 0, drawn = 0;
        while (c->framesCounted() < 8) {
            ASSERT_EQ(c->RunBlockCpu(100).stop, CpuStop::Budget);
            ++blocks;
            const BlockEnd end = c->EndBlock(skip);
            EXPECT_EQ(end.frameCounted, c->sequencer().ScanLine == 8);
            if (end.frameDrawn) ++drawn;
            EXPECT_TRUE(!end.frameDrawn || end.frameCounted);
        }
        EXPECT_EQ(blocks, 1 + 7 * 32);
        EXPECT_EQ(drawn, skip <= 1 ? 8 : 2);
        EXPECT_EQ(c->machine().CpuMem[0x11], 7) << "one NMI a frame, at scan line 232";
    }
}

// A copy is a whole, independent console: both run on exactly alike, and running one leaves the other.
TEST(ConsoleTest, ACopyRunsOnExactlyAsTheOriginal) {
    auto a = Counting();
    for (int f = 0; f < 5; ++f) ASSERT_EQ(a->RunFrame(97, 1), CpuStop::Budget);
    auto b = std::make_unique<Console>(*a);
    const Machine before = a->machine();
    for (int f = 0; f < 7; ++f) {
        ASSERT_EQ(a->RunFrame(97, 1), CpuStop::Budget);
        ASSERT_EQ(b->RunFrame(97, 1), CpuStop::Budget);
    }
    EXPECT_EQ(a->machine().CpuMem, b->machine().CpuMem);
    EXPECT_EQ(a->machine().RegPC, b->machine().RegPC);
    EXPECT_EQ(a->machine().TotalCycles, b->machine().TotalCycles);
    EXPECT_EQ(a->framesCounted(), 12);
    EXPECT_EQ(b->framesCounted(), 12);
    EXPECT_EQ(a->sequencer().CycleCarry, b->sequencer().CycleCarry);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(a->screens().Pant[0].Point(x, y), b->screens().Pant[0].Point(x, y));
    }
    // Assigning an earlier state back gives the earlier machine and keeps the pictures' storage.
    const auto* pixels = b->screens().Pant[0].data();
    Console earlier;
    earlier.machine() = before;
    *b = earlier;
    EXPECT_EQ(b->machine().CpuMem, before.CpuMem);
    EXPECT_EQ(b->screens().Pant[0].data(), pixels);
    EXPECT_NE(a->machine().CpuMem, before.CpuMem);
}

TEST(ConsoleTest, RunFrameStopsAtAFault) {
    auto c = Counting();
    c->machine().CpuMem[0xC005] = 0x02;
    EXPECT_EQ(c->RunFrame(100, 0), CpuStop::NotEmulated);
    EXPECT_EQ(FaultMessage(c->machine(), CpuStop::NotEmulated).text.substr(0, 23), "Oh my god ! O opcode: 2");
    EXPECT_EQ(c->framesCounted(), 0);
}

}  // namespace
}  // namespace lumbra
