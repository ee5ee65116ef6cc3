#include "debug/debugger.h"

#include <gtest/gtest.h>

#include "fresh_machine.h"

namespace lumbra {
namespace {

// $0200: LDX #$01, INX, NOP, JMP $0200.
std::unique_ptr<Machine> Program() {
    auto m = test::MakeMachine();
    const int code[] = {0xA2, 0x01, 0xE8, 0xEA, 0x4C, 0x00, 0x02};
    for (int i = 0; i < 7; ++i) m->CpuMem[0x0200 + i] = static_cast<Cell>(code[i]);
    m->RegPC = 0x0200;
    return m;
}

TEST(DebuggerTest, LookAheadDisassemblesFourLinesAndLeavesRegPC) {
    auto m = Program();
    const auto lines = LookAhead(*m);
    EXPECT_EQ(m->RegPC, 0x0200);
    EXPECT_NE(lines[0].find("LDX"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("INX"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("NOP"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("JMP"), std::string::npos) << lines[3];
}

// The wait: nothing yields; Step lets one instruction go and is used up by the next wait; Run and BreakPt
// always go; Close turns the debugger off and goes.
TEST(DebuggerTest, TheWaitTakesEachCommandAsItsButtonSays) {
    Debugger d;
    EXPECT_TRUE(d.Toggle());
    EXPECT_EQ(d.WaitTurn(), Debugger::Turn::Wait);
    d.Button(0);
    EXPECT_EQ(d.command(), DebugCommand::Step);
    EXPECT_FALSE(d.Waiting()) << "the instruction runs";
    EXPECT_EQ(d.WaitTurn(), Debugger::Turn::Go);
    EXPECT_TRUE(d.Waiting()) << "the next wait used the Step up";
    for (int button : {1, 2}) {
        d.Button(button);
        EXPECT_EQ(d.WaitTurn(), Debugger::Turn::Go);
        EXPECT_EQ(d.WaitTurn(), Debugger::Turn::Go);
        EXPECT_FALSE(d.Waiting());
        EXPECT_EQ(d.stepping(), button == 2) << "under Run the debugger does not single-step";
    }
    d.Button(3);
    EXPECT_EQ(d.WaitTurn(), Debugger::Turn::Closed);
    EXPECT_FALSE(d.on());
    d.Button(4);
    d.Button(-1);
    EXPECT_EQ(d.command(), DebugCommand::Close) << "no button 4 or -1";
    EXPECT_TRUE(d.Toggle());
    EXPECT_EQ(d.command(), DebugCommand::None) << "turned on, it waits";
}

TEST(DebuggerTest, TheWindowRollsUpOneLineEachInstructionAfterABreakpoint) {
    auto m = Program();
    Debugger d;
    DebuggerLoop w;
    const DebuggerText at = d.AtBreakpoint(*m, w);
    EXPECT_TRUE(d.stepping());
    EXPECT_EQ(at.disassembly.rfind("\r\n\r\n\r\n", 0), 0u) << "lines 0-2 empty";
    EXPECT_EQ(d.BeforeInstruction(*m, w), std::nullopt) << "the breakpoint's text stays for the first refresh";
    EXPECT_NE(w.lines[3].find("LDX"), std::string::npos);
    m->RegPC = 0x0202;  // the LDX ran
    const auto shown = d.BeforeInstruction(*m, w);
    ASSERT_TRUE(shown);
    EXPECT_NE(w.lines[2].find("LDX"), std::string::npos) << "the one just run";
    EXPECT_NE(w.lines[3].find("INX"), std::string::npos);
    const DebuggerText frame = d.OnFrame(*m, w);
    EXPECT_TRUE(w.lines[2].empty());
    EXPECT_EQ(frame.registers.substr(0, 8), "PC=$0202");
}

}  // namespace
}  // namespace lumbra
