// The interpreter one instruction at a time: budget semantics, flags, addressing, the stack, the odd STA at
// $83, the fatal messages, and where RegPC may go.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using CpuTest = test::MachineTest;
using Cells = std::vector<std::pair<int, int>>;

// The table runner: each case runs on a fresh machine, with its code laid at its origin ($0200 unless the
// case has an `org`), its cells (`memIn`, when the case has them) stored and RegPC at the origin; `body`
// then sets what is particular to the case, runs it and checks the outcome. Failures name the case.
template <class Case, std::size_t N, class Body>
void ForEachCase(const Case (&cases)[N], Body body) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int org = 0x0200;
        if constexpr (requires { c.org; }) org = c.org;
        auto owner = test::MakeMachine();
        Machine& m = *owner;
        for (size_t i = 0; i < c.code.size(); ++i) m.CpuMem[org + i] = static_cast<Cell>(c.code[i]);
        if constexpr (requires { c.memIn; }) {
            for (auto [a, v] : c.memIn) m.CpuMem[a] = static_cast<Cell>(v);
        }
        m.RegPC = org;
        body(c, m);
    }
}

// --- budget -------------------------------------------------------------------------------------------

struct BudgetCase {
    const char* what;
    std::vector<int> code;  // at $0200
    bool z;
    int16_t budget, result;
    uint64_t instructions;
    int32_t pcAfter;
};

TEST_F(CpuTest, BudgetSemantics) {
    const std::vector<int> nops(20, 0xEA);
    const BudgetCase cases[] = {
        {"NOP, budget 1", {0xEA}, false, 1, -1, 1, 0x0201},
        {"budget 0 still runs one", {0xEA}, false, 0, -2, 1, 0x0201},
        {"negative budget runs nothing", {0xEA}, false, -1, -1, 0, 0x0200},
        {"most negative budget", {0xEA}, false, INT16_MIN, INT16_MIN, 0, 0x0200},
        {"the crossing instruction completes", nops, false, 2, -2, 2, 0x0202},
        {"NOPs up to budget 10", nops, false, 10, -2, 6, 0x0206},
        {"taken branch costs 3", {0xF0, 0xFE}, true, 1, -2, 1, 0x0200},
        {"untaken branch costs 2", {0xF0, 0xFE}, false, 1, -1, 1, 0x0202},
        {"STA $4014 costs 4 + 513", {0x8D, 0x14, 0x40}, false, 1, 1 - 517, 1, 0x0203},
        // With a 16-bit counter this budget could never be exceeded.
        {"JMP loop, budget 32767", {0x4C, 0x00, 0x02}, false, 32767, -2, 10923, 0x0200},
    };
    ForEachCase(cases, [](const BudgetCase& c, Machine& f) {
        f.FlagZ = c.z;
        EXPECT_EQ(ExecuteCpu(f, c.budget).left, c.result);
        EXPECT_EQ(f.TotalInstructions, c.instructions);
        EXPECT_EQ(f.RegPC, c.pcAfter);
    });
}

TEST_F(CpuTest, SpriteDmaIsChargedInsideTheSameCall) {
    for (int i = 0; i < 256; ++i) m.CpuMem[0x0300 + i] = static_cast<Cell>(i);
    Poke(0x0200, {0xA9, 0x03, 0x8D, 0x14, 0x40});  // LDA #$03; STA $4014
    m.RegPC = 0x0200;
    EXPECT_EQ(ExecuteCpu(m, 3).left, 3 - 3 - 517) << "the STA starts at 3 <= 3 and its DMA is charged in this call";
    EXPECT_EQ(m.CycleCount, 3 + 4 + 513);
    EXPECT_EQ(m.SpriteMem[200], 200);
}

// --- flags and arithmetic -------------------------------------------------------------------------------

// One instruction at $0200. Output fields left at -1 mean "as before".
struct FlagCase {
    const char* what;
    std::vector<int> code;
    int a = 0, x = 0, y = 0, sp = 0xFF, p = 0;
    Cells memIn = {};
    int aOut = -1, xOut = -1, yOut = -1, spOut = -1, pOut = -1;
    Cells memOut = {};
};

TEST_F(CpuTest, FlagsAndResults) {
    const FlagCase cases[] = {
        {.what = "LDA #$00", .code = {0xA9, 0x00}, .a = 0x55, .p = 0x80, .aOut = 0x00, .pOut = 0x02},
        {.what = "LDA #$80", .code = {0xA9, 0x80}, .p = 0x02, .aOut = 0x80, .pOut = 0x80},
        {.what = "ADC $50+$50", .code = {0x69, 0x50}, .a = 0x50, .aOut = 0xA0, .pOut = 0xC0},
        {.what = "ADC $D0+$90", .code = {0x69, 0x90}, .a = 0xD0, .aOut = 0x60, .pOut = 0x41},
        {.what = "ADC $00+$FF+C", .code = {0x69, 0xFF}, .p = 0x01, .aOut = 0x00, .pOut = 0x03},
        {.what = "ADC $7F+$00+C", .code = {0x69, 0x00}, .a = 0x7F, .p = 0x01, .aOut = 0x80, .pOut = 0xC0},
        {.what = "SBC $05-$05, C clear", .code = {0xE9, 0x05}, .a = 0x05, .aOut = 0xFF, .pOut = 0x80},
        {.what = "SBC $05-$05, C set", .code = {0xE9, 0x05}, .a = 0x05, .p = 0x01, .aOut = 0x00, .pOut = 0x03},
        {.what = "SBC $00-$FF, C set", .code = {0xE9, 0xFF}, .a = 0x00, .p = 0x01, .aOut = 0x01, .pOut = 0x00},
        {.what = "SBC $80-$01, C set", .code = {0xE9, 0x01}, .a = 0x80, .p = 0x01, .aOut = 0x7F, .pOut = 0x41},
        {.what = "SBC $7F-$FF, C set", .code = {0xE9, 0xFF}, .a = 0x7F, .p = 0x01, .aOut = 0x80, .pOut = 0xC0},
        {.what = "CMP $10 vs $20", .code = {0xC9, 0x20}, .a = 0x10, .p = 0x03, .aOut = 0x10, .pOut = 0x80},
        {.what = "CMP equal", .code = {0xC9, 0x10}, .a = 0x10, .pOut = 0x03},
        {.what = "CPX $00 vs $01", .code = {0xE0, 0x01}, .x = 0x00, .pOut = 0x80},
        {.what = "CPY $80 vs $00", .code = {0xC0, 0x00}, .y = 0x80, .pOut = 0x81},
        {.what = "BIT: zero, N and V from M", .code = {0x24, 0x10}, .a = 0x3F, .p = 0x01,
         .memIn = {{0x10, 0xC0}}, .aOut = 0x3F, .pOut = 0xC3},
        {.what = "BIT: only V", .code = {0x24, 0x10}, .a = 0xFF, .p = 0x82, .memIn = {{0x10, 0x41}},
         .pOut = 0x40},
        {.what = "AND", .code = {0x29, 0x0F}, .a = 0xF0, .aOut = 0x00, .pOut = 0x02},
        {.what = "ORA", .code = {0x09, 0x80}, .a = 0x01, .aOut = 0x81, .pOut = 0x80},
        {.what = "EOR", .code = {0x49, 0xFF}, .a = 0x0F, .aOut = 0xF0, .pOut = 0x80},
        {.what = "ASL A", .code = {0x0A}, .a = 0x81, .aOut = 0x02, .pOut = 0x01},
        {.what = "LSR A clears N", .code = {0x4A}, .a = 0x01, .p = 0x80, .aOut = 0x00, .pOut = 0x03},
        {.what = "ROL A", .code = {0x2A}, .a = 0x80, .p = 0x01, .aOut = 0x01, .pOut = 0x01},
        {.what = "ROR A", .code = {0x6A}, .a = 0x01, .p = 0x01, .aOut = 0x80, .pOut = 0x81},
        {.what = "ROR memory", .code = {0x66, 0x10}, .memIn = {{0x10, 0x02}}, .pOut = 0x00, .memOut = {{0x10, 0x01}}},
        {.what = "INC wraps", .code = {0xE6, 0x10}, .memIn = {{0x10, 0xFF}}, .pOut = 0x02, .memOut = {{0x10, 0x00}}},
        {.what = "DEC wraps", .code = {0xCE, 0x34, 0x02}, .memIn = {{0x0234, 0x00}}, .pOut = 0x80,
         .memOut = {{0x0234, 0xFF}}},
        {.what = "INX wraps", .code = {0xE8}, .x = 0xFF, .xOut = 0x00, .pOut = 0x02},
        {.what = "DEY wraps", .code = {0x88}, .y = 0x00, .yOut = 0xFF, .pOut = 0x80},
        {.what = "TAX", .code = {0xAA}, .a = 0x00, .x = 0x12, .p = 0x80, .xOut = 0x00, .pOut = 0x02},
        {.what = "TSX", .code = {0xBA}, .sp = 0x80, .xOut = 0x80, .pOut = 0x80},
        {.what = "TXS changes no flag", .code = {0x9A}, .x = 0x00, .p = 0x80, .spOut = 0x00, .pOut = 0x80},
        {.what = "PLA sets N", .code = {0x68}, .sp = 0xFE, .memIn = {{0x01FF, 0x80}}, .aOut = 0x80, .spOut = 0xFF,
         .pOut = 0x80},
        {.what = "PLA sets Z", .code = {0x68}, .a = 0x44, .sp = 0xFE, .aOut = 0x00, .spOut = 0xFF, .pOut = 0x02},
        {.what = "SED alone", .code = {0xF8}, .a = 0x12, .pOut = 0x08},
        {.what = "CLV", .code = {0xB8}, .p = 0xC1, .pOut = 0x81},
        {.what = "TSB with D clear writes back unchanged", .code = {0x04, 0x10}, .a = 0xFF, .p = 0x01,
         .memIn = {{0x10, 0x0F}}, .pOut = 0x01, .memOut = {{0x10, 0x0F}}},
    };
    ForEachCase(cases, [](const FlagCase& c, Machine& f) {
        f.RegA = static_cast<int16_t>(c.a);
        f.RegX = static_cast<int16_t>(c.x);
        f.RegY = static_cast<int16_t>(c.y);
        f.RegSP = static_cast<int16_t>(c.sp);
        SetStatusByte(f, c.p);
        ExecuteCpu(f, 1);
        EXPECT_EQ(f.RegPC, 0x0200 + static_cast<int>(c.code.size()));
        EXPECT_EQ(f.RegA, c.aOut < 0 ? c.a : c.aOut);
        EXPECT_EQ(f.RegX, c.xOut < 0 ? c.x : c.xOut);
        EXPECT_EQ(f.RegY, c.yOut < 0 ? c.y : c.yOut);
        EXPECT_EQ(f.RegSP, c.spOut < 0 ? c.sp : c.spOut);
        EXPECT_EQ(StatusByte(f), c.pOut < 0 ? c.p : c.pOut);
        for (auto [a, v] : c.memOut) EXPECT_EQ(f.CpuMem[a], v) << "at " << a;
    });
}

// --- addressing ----------------------------------------------------------------------------------------

struct AddrCase {
    const char* what;
    int org;
    std::vector<int> code;
    int x, y;
    Cells memIn;
    int aOut;        // LDA/LDX result, or -1 for a jump
    int32_t target;  // EffAddr, and RegPC for a jump
};

TEST_F(CpuTest, Addressing) {
    const AddrCase cases[] = {
        {"LDA $FFFF,X wraps to $0000", 0x200, {0xBD, 0xFF, 0xFF}, 1, 0, {{0x0000, 0x11}}, 0x11, 0x0000},
        {"LDA $FFFF,Y wraps to $0001", 0x200, {0xB9, 0xFF, 0xFF}, 0, 2, {{0x0001, 0x12}}, 0x12, 0x0001},
        {"LDA $F0,X stays in page 0", 0x200, {0xB5, 0xF0}, 0x20, 0, {{0x0010, 0x22}, {0x0110, 0x99}}, 0x22, 0x0010},
        {"LDX $F0,Y stays in page 0", 0x200, {0xB6, 0xF0}, 0, 0x20, {{0x0010, 0x23}}, 0x23, 0x0010},
        {"LDA ($FF),Y: pointer from $00FF/$0100", 0x200, {0xB1, 0xFF}, 0, 1,
         {{0x00FF, 0x00}, {0x0100, 0x03}, {0x0000, 0x07}, {0x0301, 0x33}}, 0x33, 0x0301},
        {"LDA ($20),Y wraps to 16 bits", 0x200, {0xB1, 0x20}, 0, 2, {{0x20, 0xFF}, {0x21, 0xFF}, {0x01, 0x34}}, 0x34,
         0x0001},
        {"LDA ($FF,X): pointer from $00FF/$0100", 0x200, {0xA1, 0xFF}, 0, 0,
         {{0x00FF, 0x00}, {0x0100, 0x04}, {0x0400, 0x44}}, 0x44, 0x0400},
        {"LDA ($80,X): index wraps in page 0", 0x200, {0xA1, 0x80}, 0x90, 0,
         {{0x0010, 0x00}, {0x0011, 0x05}, {0x0500, 0x55}}, 0x55, 0x0500},
        {"JMP ($10FF): high byte from $1100", 0x200, {0x6C, 0xFF, 0x10}, 0, 0,
         {{0x10FF, 0x34}, {0x1100, 0x12}, {0x1000, 0x99}}, -1, 0x1234},
        {"JMP ($FFFF): high byte from the extra cell", 0x200, {0x6C, 0xFF, 0xFF}, 0, 0,
         {{0xFFFF, 0x56}, {0x0000, 0x77}}, -1, 0x0056},
        // The operand address $0801 goes through the bus, which folds it onto $0001.
        {"immediate operand is read through the bus", 0x800, {0xA9, 0x00}, 0, 0, {{0x0001, 0x66}}, 0x66, 0x0801},
    };
    ForEachCase(cases, [](const AddrCase& c, Machine& f) {
        f.RegX = static_cast<int16_t>(c.x);
        f.RegY = static_cast<int16_t>(c.y);
        ExecuteCpu(f, 1);
        EXPECT_EQ(f.EffAddr, c.target);
        if (c.aOut < 0) {
            EXPECT_EQ(f.RegPC, c.target);
        } else {
            EXPECT_EQ(c.code[0] == 0xB6 ? f.RegX : f.RegA, c.aOut);
        }
    });
}

// The extra STA at $83 consumes one byte and stores A at whatever EffAddr holds from before.
TEST_F(CpuTest, Sta83StoresAtThePreviousEffectiveAddress) {
    Poke(0x0200, {0xA9, 0x5A,          // LDA #$5A     (EffAddr = $0201)
                  0x8D, 0x00, 0x03,    // STA $0300    (EffAddr = $0300)
                  0x0A,                // ASL A        (Implied: EffAddr stays)
                  0x83, 0x99});        // STA $83 form
    m.RegPC = 0x0200;
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(m.CpuMem[0x0300], 0xB4);
    EXPECT_EQ(m.CpuMem[0x0099], 0);
    EXPECT_EQ(m.RegPC, 0x0208);
    EXPECT_EQ(m.OpValue, static_cast<int16_t>(0x99 - 256));

    // An effective address left by someone else (the disassembler sets it too).
    m.EffAddr = 0x0456;
    Poke(0x0208, {0x83, 0x00});
    EXPECT_EQ(Step(), 1 - 4);
    EXPECT_EQ(m.CpuMem[0x0456], 0xB4);
}

// TSB without decimal mode reads once and writes the value back once, through the bus.
TEST_F(CpuTest, TsbReadsAndWritesBackThroughTheBus) {
    m.PpuMem[0x2000] = 0xAB;
    m.VramAddr = 0x2000;
    Poke(0x0200, {0x0C, 0x07, 0x20});  // TSB $2007
    m.RegPC = 0x0200;
    Step();
    EXPECT_EQ(m.PpuMem[0x2001], 0xAB);
    EXPECT_EQ(m.VramAddr, 0x2002);
}

// --- stack ---------------------------------------------------------------------------------------------

TEST_F(CpuTest, PhpPlpAndTheStatusByte) {
    Poke(0x0200, {0x08, 0x08, 0x28, 0x28});  // PHP; PHP; PLP; PLP
    m.RegPC = 0x0200;
    m.RegSP = 0xFF;
    Step();
    EXPECT_EQ(m.CpuMem[0x01FF], 0x04) << "every flag clear: only the forced bit 2";
    SetStatusByte(m, 0xFF);
    EXPECT_EQ(StatusByte(m), 0xDF) << "bit 5 does not exist";
    Step();
    EXPECT_EQ(m.CpuMem[0x01FE], 0xDF);
    m.CpuMem[0x01FE] = 0x20;  // only bit 5: every flag clear
    m.CpuMem[0x01FF] = 0xFF;
    Step();
    EXPECT_EQ(StatusByte(m), 0x00);
    Step();
    EXPECT_TRUE(m.FlagN && m.FlagV && m.FlagB && m.FlagD && m.FlagI && m.FlagZ && m.FlagC);
    EXPECT_EQ(m.RegSP, 0xFF);
}

TEST_F(CpuTest, StackPointerWrapsInPage1) {
    Poke(0x0200, {0x48, 0x68});  // PHA; PLA
    m.RegPC = 0x0200;
    m.RegA = 0x3C;
    m.RegSP = 0x00;
    Step();
    EXPECT_EQ(m.CpuMem[0x0100], 0x3C);
    EXPECT_EQ(m.RegSP, 0xFF);
    m.RegA = 0;
    Step();
    EXPECT_EQ(m.RegA, 0x3C);
    EXPECT_EQ(m.RegSP, 0x00);
}

// A stack pointer outside 0..255 (TXS of an X loaded from an odd cell) still indexes page 1 by its low byte.
TEST_F(CpuTest, StackPointerOutsideAByteStaysInPage1) {
    m.CpuMem[0x0010] = 0x1F0;
    Poke(0x0200, {0xA6, 0x10, 0x9A, 0x48});  // LDX $10; TXS; PHA
    m.RegPC = 0x0200;
    m.RegA = 0x77;
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(m.CpuMem[0x01F0], 0x77);
    EXPECT_EQ(m.RegSP, 0xEF);
}

// --- failures ------------------------------------------------------------------------------------------

struct FatalCase {
    const char* what;
    std::vector<int> code;
    int p;
    CpuStop stop;
    std::string text, title;
};

// The interpreter stops before the instruction and says why; the message is the caller's to show.
TEST_F(CpuTest, InstructionsThatCannotRunStopTheCallWithTheirMessage) {
    const std::string report =
        " não foi reconhecido, Pelo amor de Deus nos comunique em : bugs@lumbra32.example, dizendo qual era o "
        "ROM, qual o Mapper e o que você fez para provocar esse erro... Valeu VizEZUvare....";
    auto notYet = [](const char* hex) {
        return std::string("Oh my god ! O opcode: ") + hex +
               " was not yet emulated and doen't work with this version of Lumbra 32 ...";
    };
    const FatalCase cases[] = {
        {"undefined $02", {0x02}, 0, CpuStop::NotEmulated, notYet("2"), ""},
        {"undefined $1A", {0x1A}, 0, CpuStop::NotEmulated, notYet("1A"), ""},
        {"undefined $80", {0x80, 0x00}, 0, CpuStop::NotEmulated, notYet("80"), ""},
        {"undefined $FF", {0xFF}, 0, CpuStop::NotEmulated, notYet("FF"), ""},
        {"a cell above a byte", {0x100}, 0, CpuStop::Unknown, "Oh oh ! The Opcode : 100" + report, ""},
        {"a negative cell", {-1}, 0, CpuStop::Unknown, "Oh oh ! The Opcode : FFFF" + report, ""},
        // The operand is port 2: an operand read would clear PpuStatus.
        {"ADC with D set", {0x6D, 0x02, 0x20}, 0x08, CpuStop::AdcDecimal, "ADC in decimal mode not implemented yet", ""},
        {"SBC with D set", {0xED, 0x02, 0x20}, 0x09, CpuStop::SbcDecimal, "SBC em modo decimal não implementado (ainda)",
         ""},
        {"TSB with D set", {0x0C, 0x02, 0x20}, 0x08, CpuStop::TsbDecimal, "TSB Opcode, not fully implemented", "Sorry !"},
    };
    ForEachCase(cases, [](const FatalCase& c, Machine& f) {
        f.CpuMem[0x0200 + c.code.size()] = 0xE8;  // INX: must not run
        f.RegA = 0x42;
        f.PpuStatus = 0xC0;
        SetStatusByte(f, c.p);
        const CpuRun run = ExecuteCpu(f, 100);
        EXPECT_EQ(run.stop, c.stop);
        EXPECT_TRUE(IsFault(run.stop));
        const CpuFault fault = FaultMessage(f, run.stop);
        EXPECT_EQ(fault.text, c.text);
        EXPECT_EQ(std::string(fault.title ? fault.title : ""), c.title);
        EXPECT_EQ(f.RegA, 0x42);
        EXPECT_EQ(f.RegX, 0);
        EXPECT_EQ(f.PpuStatus, 0xC0) << "no operand was read";
    });
}

// A call that stops at an instruction that cannot run runs nothing after it, whatever budget is left, and
// charges nothing for it.
TEST_F(CpuTest, NothingRunsAfterAnInstructionThatCannotRun) {
    Machine& f = m;
    f.CpuMem[0x0200] = 0xE8;
    f.CpuMem[0x0201] = 0x02;
    f.CpuMem[0x0202] = 0xE8;
    f.RegPC = 0x0200;
    const CpuRun run = ExecuteCpu(f, 100);
    EXPECT_EQ(run.stop, CpuStop::NotEmulated);
    EXPECT_EQ(run.left, 100 - 2);
    EXPECT_EQ(f.RegX, 1);
    EXPECT_EQ(f.RegPC, 0x0202);
    EXPECT_EQ(f.CurOpcode, 0x02);
    EXPECT_EQ(ExecuteCpu(f, 100).stop, CpuStop::Budget) << "the next call goes on past the opcode";
}

TEST(HexTest, UpperCaseWithoutLeadingZeros) {
    const std::pair<int32_t, const char*> cases[] = {{0, "0"}, {0x0C, "C"}, {0x1A, "1A"}, {0xFFFF, "FFFF"},
                                                     {-16, "FFFFFFF0"}};
    for (auto [v, s] : cases) EXPECT_EQ(Hex(v), s);
}

// --- where code runs -----------------------------------------------------------------------------------

// Fetches do not go through the bus: code in a RAM mirror sees the never-written cells there (a BRK).
TEST_F(CpuTest, FetchInARamMirrorSeesZeroCells) {
    m.CpuMem[0x0000] = 0xE8;  // INX, mirrored at $0800 on the bus only
    Vector(0xFFFE, 0xC000);
    m.RegPC = 0x0800;
    m.RegSP = 0xFF;
    Step();
    EXPECT_EQ(m.RegX, 0);
    EXPECT_EQ(m.RegPC, 0xC000);
    EXPECT_EQ(m.CpuMem[0x01FE], 0x01) << "BRK at $0800 pushed $0801";
}

// RegPC is never cut to 16 bits. Beyond $FFFF (or below 0) every fetch reads a cell that nothing writes,
// so the next instruction is a BRK; its pushes carry the low 16 bits of RegPC, so stack cells stay bytes.
struct PcCase {
    const char* what;
    int org;
    std::vector<int> code;
    int p, sp;
    Cells memIn;  // the stack
    int32_t pcAfter;
    int pushedHigh, pushedLow;  // what the following BRK pushes
};

TEST_F(CpuTest, RegPcOutsideTheAddressSpace) {
    const PcCase cases[] = {
        {"branch across $FFFF", 0xFFF0, {0xD0, 0x10}, 0x00, 0xFF, {}, 0x10002, 0x00, 0x03},
        {"branch below $0000", 0x0000, {0x10, 0x80}, 0x00, 0xFF, {}, -126, 0xFF, 0x83},
        {"RTS that pulls $FFFF", 0x0200, {0x60}, 0x00, 0xFD, {{0x01FE, 0xFF}, {0x01FF, 0xFF}}, 0x10000, 0x00,
         0x01},
    };
    ForEachCase(cases, [](const PcCase& c, Machine& f) {
        f.CpuMem[0xFFFE] = 0x00;
        f.CpuMem[0xFFFF] = 0xC0;
        f.RegSP = static_cast<int16_t>(c.sp);
        SetStatusByte(f, c.p);
        ExecuteCpu(f, 1);
        EXPECT_EQ(f.RegPC, c.pcAfter);
        const int sp = f.RegSP;
        EXPECT_EQ(ExecuteCpu(f, 1).left, 1 - 7) << "a BRK";
        EXPECT_EQ(f.RegPC, 0xC000);
        EXPECT_EQ(f.CpuMem[0x100 + sp], c.pushedHigh);
        EXPECT_EQ(f.CpuMem[0x100 + ((sp - 1) & 0xFF)], c.pushedLow);
    });
}

// SetPC stores any value; the interpreter then runs the BRK that every cell outside the address space
// holds, stepping RegPC with 32-bit wrap-around instead of overflowing.
TEST_F(CpuTest, SetPcFarOutside) {
    Vector(0xFFFE, 0xC000);
    for (int32_t pc : {0x10000, 0x12345678, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(pc);
        SetPC(m, pc);
        EXPECT_EQ(GetPC(m), pc);
        EXPECT_EQ(m.RegPC, pc);
        EXPECT_EQ(Step(), 1 - 7);
        EXPECT_EQ(GetPC(m), 0xC000);
    }
    for (int a = 0x10000; a < kCpuMemStorage; ++a) ASSERT_EQ(m.CpuMem[a], 0) << a;
}

}  // namespace
}  // namespace lumbra
