// Ways into the CPU from outside the instruction stream (NMI entry, reset) and small programs that use
// the stack across several instructions: JSR/RTS, BRK/RTI, an NMI round trip and the start-up BRK.
#include "cpu_fixture.h"

namespace lumbra {
namespace {

using InterruptTest = test::MachineTest;

TEST_F(InterruptTest, NmiPushesPcAndStatusWithoutB) {
    Vector(0xFFFA, 0xD000);
    m.RegPC = 0xC123;
    m.RegSP = 0xFF;
    m.FlagN = m.FlagC = true;
    m.CycleCount = 77;
    EnterNmi(m);
    EXPECT_EQ(m.CpuMem[0x01FF], 0xC1);
    EXPECT_EQ(m.CpuMem[0x01FE], 0x23);
    EXPECT_EQ(m.CpuMem[0x01FD], 0x81);
    EXPECT_EQ(m.RegSP, 0xFC);
    EXPECT_TRUE(m.FlagI);
    EXPECT_FALSE(m.FlagB);
    EXPECT_EQ(m.RegPC, 0xD000);
    EXPECT_EQ(m.CycleCount, 77) << "the NMI entry charges nothing";
}

TEST_F(InterruptTest, NmiIgnoresIAndNests) {
    Vector(0xFFFA, 0xD000);
    m.RegPC = 0xC000;
    m.RegSP = 0xFF;
    m.FlagI = true;
    EnterNmi(m);
    EXPECT_EQ(m.CpuMem[0x01FD], 0x04) << "I as it was";
    m.RegPC = 0xD005;
    EnterNmi(m);
    EXPECT_EQ(m.RegSP, 0xF9);
    EXPECT_EQ(m.CpuMem[0x01FC], 0xD0);
    EXPECT_EQ(m.CpuMem[0x01FB], 0x05);
    EXPECT_EQ(m.CpuMem[0x01FA], 0x04);
}

TEST_F(InterruptTest, NmiStackWrapsInPage1) {
    m.RegPC = 0x1234;
    m.RegSP = 0x01;
    m.FlagZ = true;
    EnterNmi(m);
    EXPECT_EQ(m.CpuMem[0x0101], 0x12);
    EXPECT_EQ(m.CpuMem[0x0100], 0x34);
    EXPECT_EQ(m.CpuMem[0x01FF], 0x02) << "nothing ORed in";
    EXPECT_EQ(m.RegSP, 0xFE);
}

// After a BRK has set B, an NMI pushes bit 4 as 0 and clears B; the RTI of its handler keeps it clear.
TEST_F(InterruptTest, NmiRoundTripAfterBrk) {
    Vector(0xFFFA, 0xD000);
    Vector(0xFFFE, 0xE000);
    Poke(0xC000, {0x00});        // BRK
    Poke(0xE000, {0xEA});        // BRK handler: NOP ...
    Poke(0xD000, {0xE8, 0x40});  // NMI handler: INX; RTI
    m.RegPC = 0xC000;
    m.RegSP = 0xFF;
    m.FlagC = true;
    Step();
    ASSERT_TRUE(m.FlagB);
    ASSERT_EQ(m.RegPC, 0xE000);
    EnterNmi(m);
    EXPECT_FALSE(m.FlagB);
    EXPECT_EQ(m.CpuMem[0x01FA], 0x05) << "I (set by BRK) and C; bit 4 clear";
    EXPECT_EQ(ExecuteCpu(m, 2).left, 2 - 2 - 6);  // INX; RTI
    EXPECT_EQ(m.RegX, 1);
    EXPECT_EQ(m.RegPC, 0xE000);
    EXPECT_EQ(m.RegSP, 0xFC);
    EXPECT_FALSE(m.FlagB);
    EXPECT_TRUE(m.FlagI);
    EXPECT_TRUE(m.FlagC);
}

TEST_F(InterruptTest, JsrPushesTheLastOperandByteAndRtsResumesAfterIt) {
    Poke(0xC000, {0x20, 0x00, 0xC1, 0xE8});  // JSR $C100; INX
    Poke(0xC100, {0x60});                    // RTS
    m.RegPC = 0xC000;
    m.RegSP = 0xFF;
    EXPECT_EQ(Step(), 1 - 6);
    EXPECT_EQ(m.CpuMem[0x01FF], 0xC0);
    EXPECT_EQ(m.CpuMem[0x01FE], 0x02);
    EXPECT_EQ(m.RegSP, 0xFD);
    EXPECT_EQ(m.RegPC, 0xC100);
    Step();
    EXPECT_EQ(m.RegPC, 0xC003);
    Step();
    EXPECT_EQ(m.RegX, 1);
}

// BRK takes no operand byte: it pushes the address after its opcode, and RTI comes back there.
TEST_F(InterruptTest, BrkAndRti) {
    Vector(0xFFFE, 0xD000);
    Poke(0xC000, {0x00, 0xE8});  // BRK; INX
    Poke(0xD000, {0x40});        // RTI
    m.RegPC = 0xC000;
    m.RegSP = 0xFF;
    m.FlagZ = true;
    EXPECT_EQ(Step(), 1 - 7);
    EXPECT_EQ(m.CpuMem[0x01FF], 0xC0);
    EXPECT_EQ(m.CpuMem[0x01FE], 0x01);
    EXPECT_EQ(m.CpuMem[0x01FD], 0x12) << "B set, I as it was (clear), Z";
    EXPECT_TRUE(m.FlagB);
    EXPECT_TRUE(m.FlagI);
    EXPECT_EQ(m.RegPC, 0xD000);
    Step();
    EXPECT_EQ(m.RegPC, 0xC001);
    EXPECT_FALSE(m.FlagI);
    EXPECT_TRUE(m.FlagB) << "RTI loads B from bit 4";
    EXPECT_TRUE(m.FlagZ);
    Step();
    EXPECT_EQ(m.RegX, 1);
}

// Nothing resets the CPU: from the all-zero state the first instruction is the BRK at $0000, which enters
// the cartridge through $FFFE.
TEST_F(InterruptTest, StartUpBrk) {
    Vector(0xFFFE, 0xC000);
    ResetCpu(m);
    EXPECT_EQ(ExecuteCpu(m, 1).left, 1 - 7);
    EXPECT_EQ(m.CpuMem[0x0100], 0x00);
    EXPECT_EQ(m.CpuMem[0x01FF], 0x01);
    EXPECT_EQ(m.CpuMem[0x01FE], 0x10);
    EXPECT_EQ(m.RegSP, 0xFD);
    EXPECT_EQ(m.RegPC, 0xC000);
    EXPECT_TRUE(m.FlagB);
    EXPECT_TRUE(m.FlagI);
}

TEST_F(InterruptTest, ResetChangesNothing) {
    Vector(0xFFFC, 0x8000);
    m.RegA = 1;
    m.RegX = 2;
    m.RegY = 3;
    m.RegSP = 4;
    m.RegPC = 0x1234;
    SetStatusByte(m, 0xC3);
    m.CpuMem[0x0100] = 9;
    const auto before = std::make_unique<Machine>(m);
    ResetCpu(m);
    EXPECT_EQ(m.RegA, 1);
    EXPECT_EQ(m.RegX, 2);
    EXPECT_EQ(m.RegY, 3);
    EXPECT_EQ(m.RegSP, 4);
    EXPECT_EQ(m.RegPC, 0x1234);
    EXPECT_EQ(StatusByte(m), 0xC3);
    EXPECT_TRUE(m.CpuMem == before->CpuMem);
}

// The "Reset Vector" option: the chip's reset (SP - 3 without writing, I set, PC from $FFFC/$FFFD).
TEST_F(InterruptTest, ResetThroughTheVectorWhenAsked) {
    Vector(0xFFFC, 0x8123);
    m.ResetUsesVector = true;
    struct Case { int16_t sp, after; };
    for (const Case c : {Case{0x00, 0xFD}, Case{0x02, 0xFF}, Case{0xFF, 0xFC}}) {
        m.RegSP = c.sp;
        m.FlagI = false;
        m.FlagC = true;
        m.RegPC = 0;
        const auto before = m.CpuMem;
        ResetCpu(m);
        EXPECT_EQ(m.RegSP, c.after);
        EXPECT_TRUE(m.FlagI);
        EXPECT_TRUE(m.FlagC);
        EXPECT_EQ(m.RegPC, 0x8123);
        EXPECT_TRUE(m.CpuMem == before) << "nothing is pushed";
    }
}

}  // namespace
}  // namespace lumbra
