// The opcode table as built at start-up: which opcodes exist, their modes, and their costs.
#include <string>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using OpcodeTableTest = test::MachineTest;

// Base timings of the documented NMOS 6502 (0 = not a documented opcode), row = high hex digit. This is the
// chip's data sheet, kept independently of our grid so that a typo in either shows up.
// clang-format off
constexpr int kNmosCycles[256] = {
/*       0 1 2 3 4 5 6 7 8 9 A B C D E F */
/* 0 */  7,6,0,0,0,3,5,0,3,2,2,0,0,4,6,0,
/* 1 */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
/* 2 */  6,6,0,0,3,3,5,0,4,2,2,0,4,4,6,0,
/* 3 */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
/* 4 */  6,6,0,0,0,3,5,0,3,2,2,0,3,4,6,0,
/* 5 */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
/* 6 */  6,6,0,0,0,3,5,0,4,2,2,0,5,4,6,0,
/* 7 */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
/* 8 */  0,6,0,0,3,3,3,0,2,0,2,0,4,4,4,0,
/* 9 */  2,6,0,0,4,4,4,0,2,5,2,0,0,5,0,0,
/* A */  2,6,2,0,3,3,3,0,2,2,2,0,4,4,4,0,
/* B */  2,5,0,0,4,4,4,0,2,4,2,0,4,4,4,0,
/* C */  2,6,0,0,3,3,5,0,2,2,2,0,4,4,6,0,
/* D */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
/* E */  2,6,0,0,3,3,5,0,2,2,2,0,4,4,6,0,
/* F */  2,5,0,0,0,4,6,0,2,4,0,0,0,4,7,0,
};
// clang-format on

TEST_F(OpcodeTableTest, DocumentedSetPlusTsbAndTheExtraSta) {
    int defined = 0, documented = 0;
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry& e = OpcodeTable()[op];
        const bool isDefined = e.Mode != NotEmulated;
        defined += isDefined;
        documented += kNmosCycles[op] != 0;
        if (!isDefined) {
            EXPECT_STREQ(e.Mnemonic, "---") << std::hex << op;
            EXPECT_EQ(e.Cycles, 0) << std::hex << op;
            EXPECT_EQ(kNmosCycles[op], 0) << "documented opcode missing: " << std::hex << op;
            continue;
        }
        EXPECT_EQ(std::string(e.Mnemonic).size(), 3u) << std::hex << op;
        EXPECT_GE(e.Mode, AbsoluteX);
        EXPECT_LE(e.Mode, Indirect);
        if (op == 0x04 || op == 0x0C || op == 0x83) continue;
        ASSERT_NE(kNmosCycles[op], 0) << "undocumented opcode defined: " << std::hex << op;
        // Every immediate form costs one more than the chip; the zero-page stores one less.
        const int beyondChip = e.Mode == Immediate ? 1 : (op == 0x84 || op == 0x85 || op == 0x86) ? -1 : 0;
        EXPECT_EQ(e.Cycles, kNmosCycles[op] + beyondChip) << e.Mnemonic << " " << std::hex << op;
    }
    EXPECT_EQ(documented, 151);
    EXPECT_EQ(defined, 154);
}

TEST_F(OpcodeTableTest, Examples) {
    struct Case { int op; const char* name; int mode; int cycles; };
    for (const Case c : {Case{0x6C, "JMP", Indirect, 5}, Case{0x4C, "JMP", Absolute, 3},
                         Case{0xA9, "LDA", Immediate, 3}, Case{0x85, "STA", ZeroPage, 2},
                         Case{0x83, "STA", Relative, 4}, Case{0x04, "TSB", ZeroPage, 5},
                         Case{0x0C, "TSB", Absolute, 4}, Case{0x00, "BRK", Implied, 7},
                         Case{0x0A, "ASL", Implied, 2}, Case{0x06, "ASL", ZeroPage, 5},
                         Case{0x2A, "ROL", Implied, 2}, Case{0x2E, "ROL", Absolute, 6},
                         Case{0x4A, "LSR", Implied, 2}, Case{0x56, "LSR", ZeroPageX, 6},
                         Case{0x6A, "ROR", Implied, 2}, Case{0x7E, "ROR", AbsoluteX, 7},
                         Case{0x96, "STX", ZeroPageY, 4}, Case{0xBE, "LDX", AbsoluteY, 4},
                         Case{0x02, "---", NotEmulated, 0}, Case{0x1A, "---", NotEmulated, 0},
                         Case{0x80, "---", NotEmulated, 0}, Case{0xFF, "---", NotEmulated, 0}}) {
        const OpcodeEntry& e = OpcodeTable()[c.op];
        EXPECT_STREQ(e.Mnemonic, c.name) << std::hex << c.op;
        EXPECT_EQ(e.Mode, c.mode) << std::hex << c.op;
        EXPECT_EQ(e.Cycles, c.cycles) << std::hex << c.op;
    }
}

}  // namespace
}  // namespace lumbra
