// The one-line disassembler and the register text.
#include "core/disassembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fresh_machine.h"

namespace lumbra {
namespace {


// Checks the text that DisassembleAt, DisassembleLine and RegistersText build from a Machine, and
// what the first two leave behind in it. Most cases come from a table: the test writes a few cells
// into CpuMem, sets the index registers, then calls the form that takes an address and after it
// the form that works from RegPC, expecting the same text from both. That order matters, because
// the second call moves RegPC and may store CurOpcode and EffAddr, while the first must leave all
// three alone. Separate tests chain several calls, disassemble code lying at port addresses and
// check the register dump.
constexpr int32_t kUnchanged = -1;        // expected EffAddr: left as it was
// No case expects this value as a computed address, so finding it after a call means EffAddr was
// not written.
constexpr int32_t kEffAddrBefore = 0x5A5A;  // what EffAddr holds before each case

struct LineCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits or underscores.
    const char* name;
    int32_t pc;
    std::vector<int> cells;  // CpuMem from pc on (masked like the fetches)
    int x, y;
    const char* line;
    // The full 32-bit value RegPC ends with, not cut to 16 bits: two cells read at 0xFFFF after
    // the opcode give 0x10002.
    int32_t next;
    // Immediate cases expect the operand's own address (0xC002 for the LDA at 0xC001). Absolute
    // indexed cases expect the sum cut to 16 bits: 0xFFF0 + 0x20 gives 0x0010. Zero-page indexed
    // and indirect cases expect the operand without the index, so $F0 with X = 0x20 stays 0xF0.
    int32_t effAddr;
};

class DisassembleLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    std::unique_ptr<Machine> m = test::MakeMachine();
};

TEST_P(DisassembleLineTest, LaysOutTheLineAndMovesRegPC) {
    const LineCase& c = GetParam();
    // The sum is made unsigned before masking, so a pc of INT32_MAX goes on to 0x80000000 for the
    // second cell instead of overflowing a signed integer.
    for (size_t i = 0; i < c.cells.size(); ++i)
        m->CpuMem[(static_cast<uint32_t>(c.pc) + i) & kDirectMask] = static_cast<Cell>(c.cells[i]);
    m->RegX = static_cast<int16_t>(c.x);
    m->RegY = static_cast<int16_t>(c.y);
    m->EffAddr = kEffAddrBefore;

    // The pure form first: same text, the address after the instruction, and nothing touched.
    m->RegPC = c.pc;
    int32_t next = 0;
    EXPECT_EQ(DisassembleAt(*m, c.pc, &next), c.line);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(m->RegPC, c.pc);
    EXPECT_EQ(m->EffAddr, kEffAddrBefore);
    EXPECT_EQ(m->CurOpcode, 0);

    // RegPC still equals c.pc here, as checked above, so this call starts at the same instruction
    // without setting it again.
    const std::string line = DisassembleLine(*m);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(m->RegPC, c.next);
    // The whole cell is expected, not just its low byte: CellAbove255 must leave 0x1A9 here
    // although its line prints A9. A case without cells reads zeroed memory, hence opcode 0.
    EXPECT_EQ(m->CurOpcode, static_cast<int16_t>(c.cells.empty() ? 0 : c.cells[0]));
    EXPECT_EQ(m->EffAddr, c.effAddr == kUnchanged ? kEffAddrBefore : c.effAddr);
}

// The odd operands follow from 32-bit arithmetic. A branch adds its signed byte to the next
// address: 0xFB is -5, so 0xC008 - 5 shows $C003, and 0x80 is -128, so 2 - 128 = -126 shows
// $FFFFFF82. Absolute indexed lines show EffAddr minus the index: 0xFFF0 + 0x20 wraps to 0x10, and
// 0x10 - 0x20 prints as $FFFFFFF0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisassembleLineTest,
    ::testing::Values(
        LineCase{"Implied", 0xC000, {0x78}, 0, 0, "C000 78       : SEI ", 0xC001, kUnchanged},
        LineCase{"Immediate", 0xC001, {0xA9, 0x10}, 0, 0, "C001 A9 10    : LDA #$10", 0xC003, 0xC002},
        LineCase{"Absolute", 0xC003, {0x8D, 0x00, 0x20}, 0, 0, "C003 8D 00 20 : STA $2000", 0xC006, 0x2000},
        LineCase{"RelativeBack", 0xC006, {0x10, 0xFB}, 0, 0, "C006 10 FB    : BPL $C003", 0xC008, kUnchanged},
        LineCase{"IndirectIndexed", 0xC008, {0xB1, 0x02}, 0, 0, "C008 B1 02    : LDA ($2),Y", 0xC00A, 2},
        LineCase{"Undefined", 0xC000, {0x02, 0xEA}, 0, 0, "C000 02       : --- ", 0xC001, kUnchanged},
        LineCase{"AbsoluteXShowsEffAddrMinusX", 0xC000, {0xBD, 0xF0, 0xFF}, 0x20, 0,
                 "C000 BD F0 FF : LDA $FFFFFFF0,X", 0xC003, 0x0010},
        LineCase{"AbsoluteYShowsEffAddrMinusY", 0xC000, {0xB9, 0xF0, 0xFF}, 0, 0x20,
                 "C000 B9 F0 FF : LDA $FFFFFFF0,Y", 0xC003, 0x0010},
        LineCase{"AbsoluteXWithoutWrap", 0xC000, {0x9D, 0x00, 0x02}, 0x05, 0, "C000 9D 00 02 : STA $200,X",
                 0xC003, 0x0205},
        LineCase{"BranchBelowZero", 0x0000, {0x10, 0x80}, 0, 0, "0000 10 80    : BPL $FFFFFF82", 0x0002,
                 kUnchanged},
        LineCase{"NoLeadingZerosImmediate", 0xC000, {0xA9, 0x05}, 0, 0, "C000 A9 05    : LDA #$5", 0xC002, 0xC001},
        LineCase{"NoLeadingZerosAbsolute", 0xC000, {0x8D, 0x02, 0x00}, 0, 0, "C000 8D 02 00 : STA $2", 0xC003, 2},
        LineCase{"ZeroPage", 0xC000, {0x85, 0x02}, 0, 0, "C000 85 02    : STA $2", 0xC002, 2},
        LineCase{"ZeroPageX", 0xC000, {0xB5, 0xF0}, 0x20, 0, "C000 B5 F0    : LDA $F0,X", 0xC002, 0xF0},
        LineCase{"ZeroPageY", 0xC000, {0xB6, 0x10}, 0, 7, "C000 B6 10    : LDX $10,Y", 0xC002, 0x10},
        LineCase{"IndexedIndirect", 0xC000, {0xA1, 0x20}, 3, 0, "C000 A1 20    : LDA ($20,X)", 0xC002, 0x20},
        LineCase{"Indirect", 0xC000, {0x6C, 0xFF, 0x10}, 0, 0, "C000 6C FF 10 : JMP ($10FF)", 0xC003, 0x10FF},
        LineCase{"Accumulator", 0xC000, {0x0A}, 0, 0, "C000 0A       : ASL ", 0xC001, kUnchanged},
        LineCase{"StaWithTheRelativeMode", 0xC000, {0x83, 0x04}, 0, 0, "C000 83 04    : STA $C006", 0xC002,
                 kUnchanged},
        // An instruction at the top reads the never-written cells from $10000 on, exactly like the fetches.
        LineCase{"AtFFFE", 0xFFFE, {0xAD, 0x34}, 0, 0, "FFFE AD 34 00 : LDA $34", 0x10001, 0x34},
        LineCase{"AtFFFF", 0xFFFF, {0x4C}, 0, 0, "FFFF 4C 00 00 : JMP $0", 0x10002, 0},
        // RegPC outside $0000-$FFFF: the last four digits of the address, the (zero) cells at its masked index.
        LineCase{"AboveFFFF", 0x1C000, {}, 0, 0, "C000 00       : BRK ", 0x1C001, kUnchanged},
        LineCase{"BelowZero", -2, {}, 0, 0, "FFFE 00       : BRK ", -1, kUnchanged},
        LineCase{"WrapsAtTheTopOfRegPC", INT32_MAX, {0xA9, 0x07}, 0, 0, "FFFF A9 07    : LDA #$7", INT32_MIN + 1,
                 INT32_MIN},
        // A cell above 255 has no table entry: undefined, with the last two digits as its byte.
        LineCase{"CellAbove255", 0xC000, {0x1A9, 0x10}, 0, 0, "C000 A9       : --- ", 0xC001, kUnchanged}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Disassembler, FourCallsWalkForwardFromC000) {
    auto m = test::MakeMachine();
    const int code[] = {0x78, 0xA9, 0x10, 0x8D, 0x00, 0x20, 0x10, 0xFB};
    for (int i = 0; i < 8; ++i) m->CpuMem[0xC000 + i] = static_cast<Cell>(code[i]);
    m->RegPC = 0xC000;
    const char* const expected[] = {"C000 78       : SEI ", "C001 A9 10    : LDA #$10",
                                    "C003 8D 00 20 : STA $2000", "C006 10 FB    : BPL $C003"};
    for (const char* line : expected) EXPECT_EQ(DisassembleLine(*m), line);
    EXPECT_EQ(m->RegPC, 0xC008);
}

TEST(Disassembler, ReadsPortAddressesWithoutTouchingThePorts) {
    auto m = test::MakeMachine();
    m->CpuMem[0x2002] = 0xAD;  // LDA $2002, laid in memory at the port's own address
    m->CpuMem[0x2003] = 0x02;
    m->CpuMem[0x2004] = 0x20;
    m->PpuStatus = 0xC5;
    m->SpriteAddr = 7;
    m->VramReadSkip = true;
    m->RegPC = 0x2002;
    EXPECT_EQ(DisassembleLine(*m), "2002 AD 02 20 : LDA $2002");
    EXPECT_EQ(m->PpuStatus, 0xC5);
    EXPECT_EQ(m->SpriteAddr, 7);
    EXPECT_TRUE(m->VramReadSkip);
}

struct RegsCase {
    int32_t pc;
    // sp holds only the low byte; the text adds the stack page, so 0xFB appears as $01FB.
    int sp, a, x, y;
    // Same order as the letters in the text, where upper case means set; the dash between V and B
    // is fixed and has no field here.
    bool n, v, b, d, i, z, c;
    const char* text;
};

TEST(RegistersText, ShowsRegistersAndFlags) {
    const RegsCase cases[] = {
        {0xC5F2, 0xFB, 0x1F, 0, 0xA0, false, false, false, false, true, true, false,
         "PC=$C5F2    SP=$01FB\r\nAC=$1F XR=$00 YR=$A0\r\n   flags= nv-bdIZc"},
        {0x0000, 0x00, 0x00, 0x00, 0x00, true, true, true, true, true, true, true,
         "PC=$0000    SP=$0100\r\nAC=$00 XR=$00 YR=$00\r\n   flags= NV-BDIZC"},
        {0x8001, 0xFF, 0xFF, 0x0A, 0x01, false, false, false, false, false, false, false,
         "PC=$8001    SP=$01FF\r\nAC=$FF XR=$0A YR=$01\r\n   flags= nv-bdizc"},
        {0x1C5F2, 0xFD, 0, 0, 0, true, false, true, false, false, false, true,  // only the last four digits
         "PC=$C5F2    SP=$01FD\r\nAC=$00 XR=$00 YR=$00\r\n   flags= Nv-BdizC"},
        {-1, 0xFD, 0, 0, 0, false, true, false, true, false, false, false,
         "PC=$FFFF    SP=$01FD\r\nAC=$00 XR=$00 YR=$00\r\n   flags= nV-bDizc"},
    };
    for (const RegsCase& c : cases) {
        auto m = std::make_unique<Machine>();
        m->RegPC = c.pc;
        m->RegSP = static_cast<int16_t>(c.sp);
        m->RegA = static_cast<int16_t>(c.a);
        m->RegX = static_cast<int16_t>(c.x);
        m->RegY = static_cast<int16_t>(c.y);
        m->FlagN = c.n; m->FlagV = c.v; m->FlagB = c.b; m->FlagD = c.d; m->FlagI = c.i; m->FlagZ = c.z;
        m->FlagC = c.c;
        EXPECT_EQ(RegistersText(*m), c.text) << std::hex << c.pc;
    }
}

}  // namespace
}  // namespace lumbra
