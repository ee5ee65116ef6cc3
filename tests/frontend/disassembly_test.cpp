// The debug tools' disassembly around the program counter: instructions ahead of it decoded from a start
// that lands on it, labels on lines of their own, operand names and source lines.
#include <gtest/gtest.h>

#include "../core/cpu_fixture.h"
#include "debug/symbols.h"
#include "desktop/debug_views.h"

namespace lumbra {
namespace {

using DisassemblyTest = test::MachineTest;

TEST_F(DisassemblyTest, AroundThePcWithLabelsNamesAndSourceLines) {
    // $C000: LDA #$01; STA $0010; JSR $C00A; BNE $C000 ... $C00A: RTS
    Poke(0xC000, {0xA9, 0x01, 0x85, 0x10, 0x20, 0x0A, 0xC0, 0xD0, 0xF7, 0xEA, 0x60});
    Symbols s;
    s.Add("main", 0xC000);
    s.Add("done", 0xC00A);
    s.Add("score", 0x10, false);
    s.AddLine(0xC004, {"game.s", 21});
    const std::string text = DisassemblyAround(m, 0xC004, &s, 2, 3);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_EQ(lines[0], "main:");
    EXPECT_EQ(lines[1].substr(0, 7), "  C000 ");
    EXPECT_NE(lines[2].find("STA $10"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("  ; score"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 7), "> C004 ");
    EXPECT_NE(lines[3].find("; game.s:21"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4].substr(0, 7), "  C007 ");
    EXPECT_EQ(lines[5].substr(0, 7), "  C009 ");
    // Without names: the same instructions, no label lines or notes.
    const std::string plain = DisassemblyAround(m, 0xC004, nullptr, 2, 3);
    EXPECT_EQ(plain.find("main:"), std::string::npos);
    EXPECT_EQ(plain.find(';'), std::string::npos);
    // At the bottom of the address space nothing is looked for before it, and the end stops the lines.
    EXPECT_EQ(DisassemblyAround(m, 0x0000, nullptr, 4, 2).substr(0, 7), "> 0000 ");
    EXPECT_FALSE(DisassemblyAround(m, 0xFFFF, nullptr, 4, 8).empty());
}

}  // namespace
}  // namespace lumbra
