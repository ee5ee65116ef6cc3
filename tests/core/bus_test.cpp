// The CPU data bus: RAM mirroring, the picture-processor ports, sprite DMA, the pad, and the address
// ranges that read 0 or drop writes.
#include <cstdio>
#include <string>
#include <vector>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using BusTest = test::MachineTest;

// One bus access as an instruction makes it, outside the interpreter: a write's DMA charge goes to
// CycleCount, a 16-bit counter that wraps.
Cell ReadMem(Machine& m, int32_t address) { return BusRead(m, address); }
void WriteMem(Machine& m, int32_t address, Cell value) {
    int cycles = m.CycleCount;
    BusWrite(m, address, value, cycles);
    m.CycleCount = static_cast<int16_t>(cycles);
}

TEST_F(BusTest, RamMirrorsFoldOntoTheFirst2KiB) {
    WriteMem(m, 0x0800, 0x11);
    EXPECT_EQ(m.CpuMem[0x0000], 0x11);
    EXPECT_EQ(m.CpuMem[0x0800], 0) << "the mirror cell itself is never written";
    WriteMem(m, 0x1FFF, 0x22);
    EXPECT_EQ(m.CpuMem[0x07FF], 0x22);
    m.CpuMem[0x07FF] = 0x33;
    EXPECT_EQ(ReadMem(m, 0x1FFF), 0x33);
    EXPECT_EQ(ReadMem(m, 0x0FFF), 0x33);
}

// Addresses outside RAM, ports and the pad: what a read returns and whether a write lands.
struct RangeCase {
    int32_t address;
    bool readsCell;  // true: ReadMem returns CpuMem[address]; false: 0
};
class BusRangeTest : public test::MachineTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(BusRangeTest, ReadsAndDroppedWrites) {
    const RangeCase c = GetParam();
    const bool inArray = c.address >= 0 && c.address <= 0xFFFF;
    if (inArray) m.CpuMem[c.address] = 0x5A;
    EXPECT_EQ(ReadMem(m, c.address), c.readsCell ? 0x5A : 0);
    WriteMem(m, c.address, 0x77);
    if (inArray) {
        EXPECT_EQ(m.CpuMem[c.address], 0x5A) << "writes here are dropped";
    }
    EXPECT_EQ(m.CycleCount, 0);
    EXPECT_EQ(m.PadShift, 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, BusRangeTest,
                         ::testing::Values(RangeCase{0x4000, false}, RangeCase{0x4015, false},
                                           RangeCase{0x4017, false}, RangeCase{0x4018, false},
                                           RangeCase{0x4FFF, false}, RangeCase{0x5000, true},
                                           RangeCase{0x6000, true}, RangeCase{0x7FFF, true},
                                           RangeCase{0x8000, true}, RangeCase{0xFFFF, true},
                                           RangeCase{0x10000, false}, RangeCase{-1, false},
                                           RangeCase{0x7FFFFFFF, false}, RangeCase{INT32_MIN, false}),
                         [](const auto& info) {
                             const int64_t a = info.param.address;
                             char name[24];
                             std::snprintf(name, sizeof name, "%s%llX", a < 0 ? "Minus" : "At",
                                           static_cast<unsigned long long>(a < 0 ? -a : a));
                             return std::string(name);
                         });

TEST_F(BusTest, PortsRepeatEveryEightBytes) {
    WriteMem(m, 0x3FFE, 0x12);  // port 6
    WriteMem(m, 0x2006, 0x34);
    EXPECT_EQ(m.VramAddr, 0x1234);
    EXPECT_TRUE(m.VramReadSkip);
    m.PpuStatus = 0xC5;
    EXPECT_EQ(ReadMem(m, 0x200A), 0xC5);  // port 2
    EXPECT_EQ(m.PpuStatus, 0x05) << "reading port 2 clears vertical blank and sprite 0";
    WriteMem(m, 0x2008, 0x1FF);  // port 0 keeps the low byte
    EXPECT_EQ(m.PpuCtrl, 0xFF);
    WriteMem(m, 0x3FF9, 0x1A5);  // port 1
    EXPECT_EQ(m.PpuMask, 0xA5);
}

TEST_F(BusTest, ReadOnlyPortsAndIgnoredWrites) {
    m.PpuCtrl = 0x80;
    m.PpuMask = 0x1E;
    m.PpuStatus = 0x80;
    m.SpriteAddr = 7;
    m.VramAddr = 0x2345;
    for (int port : {0, 1, 3, 5, 6}) EXPECT_EQ(ReadMem(m, 0x2000 + port), 0) << "port " << port;
    WriteMem(m, 0x2002, 0xFF);
    WriteMem(m, 0x2005, 0xFF);
    EXPECT_EQ(m.PpuCtrl, 0x80);
    EXPECT_EQ(m.PpuMask, 0x1E);
    EXPECT_EQ(m.PpuStatus, 0x80);
    EXPECT_EQ(m.SpriteAddr, 7);
    EXPECT_EQ(m.VramAddr, 0x2345);
    EXPECT_FALSE(m.VramReadSkip);
}

TEST_F(BusTest, SpriteAddressSaturatesAt255) {
    WriteMem(m, 0x2003, 0);
    for (int i = 1; i <= 300; ++i) WriteMem(m, 0x2004, i);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(m.SpriteMem[i], i + 1);
    EXPECT_EQ(m.SpriteMem[255], 300) << "every value past the 255th lands in the last cell";
    EXPECT_EQ(m.SpriteAddr, 255);

    WriteMem(m, 0x2003, 253);
    EXPECT_EQ(ReadMem(m, 0x2004), 254);
    EXPECT_EQ(ReadMem(m, 0x2004), 255);
    EXPECT_EQ(ReadMem(m, 0x2004), 300);
    EXPECT_EQ(ReadMem(m, 0x2004), 300) << "reads saturate the same way";
    EXPECT_EQ(m.SpriteAddr, 255);
}

// Port 3 takes a whole cell. An address outside 0..255 indexes SpriteMem by its low byte, and the step
// after it saturates at 255 (even from 32767, where a 16-bit step would wrap negative).
TEST_F(BusTest, SpriteAddressOutsideTheArrayUsesItsLowByte) {
    struct Case { int16_t addr; int cell; int16_t after; };
    for (const Case c : {Case{300, 300 & 0xFF, 255}, Case{-1, 0xFF, 0}, Case{32767, 0xFF, 255},
                         Case{-32768, 0x00, -32767}}) {
        WriteMem(m, 0x2003, c.addr);
        WriteMem(m, 0x2004, 0x42);
        EXPECT_EQ(m.SpriteMem[c.cell], 0x42) << c.addr;
        EXPECT_EQ(m.SpriteAddr, c.after) << c.addr;
        m.SpriteMem[c.cell] = 0;
    }
}

TEST_F(BusTest, Port6IsAShiftRegister) {
    WriteMem(m, 0x2006, 0x3F);
    WriteMem(m, 0x2006, 0x00);
    EXPECT_EQ(m.VramAddr, 0x3F00);
    WriteMem(m, 0x2006, 0x10);
    EXPECT_EQ(m.VramAddr, 0x0010) << "the third write shifts the previous low byte up";
}

TEST_F(BusTest, Port7StepsAndFoldsBelow8000) {
    struct Case { uint8_t ctrl; int32_t start; int32_t after; };
    for (const Case c : {Case{0x04, 0x7FF0, 0x0010}, Case{0x00, 0x7FFF, 0x0000}, Case{0x00, 0x2000, 0x2001},
                         Case{0x04, 0x2000, 0x2020}, Case{0x00, 0x9000, 0x1001}}) {
        m.PpuCtrl = c.ctrl;
        m.VramAddr = c.start;
        WriteMem(m, 0x2007, 0x99);
        EXPECT_EQ(m.PpuMem[c.start], 0x99) << std::hex << c.start;
        EXPECT_EQ(m.VramAddr, c.after) << std::hex << c.start;
        m.PpuMem[c.start] = 0;
    }
}

TEST_F(BusTest, FirstPort7ReadAfterAnAddressIsADummy) {
    m.PpuMem[0x2100] = 0xAB;
    m.PpuMem[0x2101] = 0xCD;
    WriteMem(m, 0x2006, 0x21);
    WriteMem(m, 0x2006, 0x00);
    WriteMem(m, 0x2007, 0xAB);  // a write neither clears the skip nor is affected by it
    EXPECT_EQ(m.VramAddr, 0x2101);
    EXPECT_TRUE(m.VramReadSkip);
    EXPECT_EQ(ReadMem(m, 0x2007), 0);
    EXPECT_EQ(m.VramAddr, 0x2101) << "the dummy read does not advance";
    EXPECT_EQ(ReadMem(m, 0x2007), 0xCD);
    EXPECT_EQ(m.VramAddr, 0x2102);
    EXPECT_EQ(ReadMem(m, 0x2007), 0);  // $2102 holds 0
    EXPECT_EQ(m.VramAddr, 0x2103);
}

// Whole cells through port 6 can make VramAddr leave 0..$FFFF; the access then uses its low 16 bits.
TEST_F(BusTest, VramAddressOutsideTheArrayUsesItsLow16Bits) {
    WriteMem(m, 0x2006, 0xFF);
    WriteMem(m, 0x2006, 0x7FFF);  // $FF00 + $7FFF = $17EFF
    EXPECT_EQ(m.VramAddr, 0x17EFF);
    WriteMem(m, 0x2007, 0x31);
    EXPECT_EQ(m.PpuMem[0x7EFF], 0x31);
    EXPECT_EQ(m.VramAddr, 0x17F00 - 0x8000);
    WriteMem(m, 0x2006, 0);
    WriteMem(m, 0x2006, -5);
    EXPECT_EQ(m.VramAddr, -5);
    EXPECT_EQ(ReadMem(m, 0x2007), 0);  // dummy
    EXPECT_EQ(ReadMem(m, 0x2007), m.PpuMem[0xFFFB]);
    EXPECT_EQ(m.VramAddr, -4);
}

TEST_F(BusTest, SpriteDmaCopiesCpuMemDirectlyAndCharges513) {
    for (int i = 0; i < 256; ++i) m.CpuMem[0x0200 + i] = static_cast<Cell>(255 - i);
    m.CycleCount = 10;
    WriteMem(m, 0x4014, 2);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.SpriteMem[i], 255 - i);
    EXPECT_EQ(m.CycleCount, 523);

    // Page $10 is a RAM mirror on the bus, but DMA reads the never-written cells there.
    m.CpuMem[0x0000] = 0x77;
    WriteMem(m, 0x4014, 0x10);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.SpriteMem[i], 0);

    // The 16-bit counter wraps.
    m.CycleCount = 32767;
    WriteMem(m, 0x4014, 2);
    EXPECT_EQ(m.CycleCount, static_cast<int16_t>(32767 + 513));
}

// A whole cell as the DMA page: the source index is masked into CpuMem's storage, whose cells above
// $FFFF are never written.
TEST_F(BusTest, SpriteDmaPageOutside0To255StaysInCpuMem) {
    m.SpriteMem.fill(9);
    WriteMem(m, 0x4014, 0x100);  // $10000-$100FF
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.SpriteMem[i], 0);
    m.SpriteMem.fill(9);
    WriteMem(m, 0x4014, -1);  // masked to $1FF00-$1FFFF
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.SpriteMem[i], 0);
}

TEST_F(BusTest, PadReadsButtonsInOrderThenSaturates) {
    EXPECT_EQ(ReadMem(m, 0x4016), 64) << "before any strobe the mask is 0";
    m.PadState = 0x08;  // Start
    WriteMem(m, 0x4016, 0);
    const std::vector<int> expected = {64, 64, 64, 65, 64, 64, 64, 64, 64, 64};
    std::vector<int> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(ReadMem(m, 0x4016));
    EXPECT_EQ(got, expected);
    for (int i = 0; i < 20; ++i) ReadMem(m, 0x4016);
    EXPECT_EQ(m.PadShift, 512);

    m.PadState = 0x81;  // A and Right
    WriteMem(m, 0x4016, 0x55);  // any value restarts at A
    EXPECT_EQ(ReadMem(m, 0x4016), 65);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadMem(m, 0x4016), 64);
    EXPECT_EQ(ReadMem(m, 0x4016), 65);
    EXPECT_EQ(ReadMem(m, 0x4016), 64);
    EXPECT_EQ(ReadMem(m, 0x4017), 0) << "no second pad";
}

}  // namespace
}  // namespace lumbra
