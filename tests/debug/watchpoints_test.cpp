// Watchpoints through the hooked interpreter: address kinds (RAM, its mirrors, ranges, the picture ports and
// picture memory through $2007) x read/write x conditions x hit counts, as a table of small programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/cpu_fixture.h"
#include "debug/cpu_hooks.h"
#include "debug/symbols.h"

namespace lumbra {
namespace {

struct WatchCase {
    const char* what;
    std::vector<int> program;  // at $0400
    WatchKind kind;
    const char* watch;
    const char* hit;  // DescribeHit of the stop, or "" for none
};

// LDA #$05 first in every program, so A holds 5.
const WatchCase kCases[] = {
    {"store to the cell", {0xA9, 0x05, 0x85, 0x10}, WatchKind::Write, "0010", "write $05 to $0010 (score) at $0402"},
    {"store to a mirror", {0xA9, 0x05, 0x8D, 0x10, 0x18}, WatchKind::Write, "0010",
     "write $05 to $1810 (score) at $0402"},
    {"watch on a mirror", {0xA9, 0x05, 0x85, 0x10}, WatchKind::Write, "0810", "write $05 to $0010 (score) at $0402"},
    {"a load is no write", {0xA9, 0x05, 0xA5, 0x10}, WatchKind::Write, "0010", ""},
    {"a load is a read", {0xA9, 0x05, 0xA5, 0x10}, WatchKind::Read, "score", "read $07 from $0010 (score) at $0402"},
    {"read of a read-modify-write", {0xA9, 0x05, 0xE6, 0x10}, WatchKind::Read, "0010",
     "read $07 from $0010 (score) at $0402"},
    {"write of a read-modify-write", {0xA9, 0x05, 0xE6, 0x10}, WatchKind::Write, "0010",
     "write $08 to $0010 (score) at $0402"},
    {"both", {0xA9, 0x05, 0xA5, 0x10}, WatchKind::Access, "0010", "read $07 from $0010 (score) at $0402"},
    {"inside a range", {0xA9, 0x05, 0x85, 0x80}, WatchKind::Write, "0000-00FF", "write $05 to $0080 at $0402"},
    {"outside a range", {0xA9, 0x05, 0x85, 0x80}, WatchKind::Write, "0081..00FF", ""},
    {"a range of mirrors", {0xA9, 0x05, 0x85, 0x80}, WatchKind::Write, "1000-10FF", "write $05 to $0080 at $0402"},
    {"name plus offset", {0xA9, 0x05, 0x85, 0x11}, WatchKind::Write, "score+1", "write $05 to $0011 at $0402"},
    {"a port and its mirror", {0xA9, 0x05, 0x8D, 0x0F, 0x20}, WatchKind::Write, "2007", "write $05 to $200F at $0402"},
    {"picture memory through the port", {0xA9, 0x05, 0x8D, 0x07, 0x20}, WatchKind::Write, "ppu:2005",
     "write $05 to PPU $2005 at $0402"},
    {"through a mirror of the port", {0xA9, 0x05, 0x8D, 0xFF, 0x3F}, WatchKind::Write, "ppu:2000-23FF",
     "write $05 to PPU $2005 at $0402"},
    {"another picture cell", {0xA9, 0x05, 0x8D, 0x07, 0x20}, WatchKind::Write, "ppu:2006", ""},
    {"read of picture memory", {0xA9, 0x05, 0xAD, 0x07, 0x20}, WatchKind::Read, "ppu:2005",
     "read $09 from PPU $2005 at $0402"},
    {"picture memory is not CPU space", {0xA9, 0x05, 0x8D, 0x07, 0x20}, WatchKind::Write, "2005", ""},
    {"condition holds", {0xA9, 0x05, 0x85, 0x10}, WatchKind::Write, "0010 if A == 5", "write $05 to $0010 (score) at $0402"},
    {"condition fails", {0xA9, 0x05, 0x85, 0x10}, WatchKind::Write, "0010 if A != 5", ""},
    // A condition sees memory after the access and the registers as they were before the instruction.
    {"condition on memory", {0xA9, 0x05, 0x85, 0x10}, WatchKind::Write, "0010 if [score] == 5 && !Z",
     "write $05 to $0010 (score) at $0402"},
    {"second hit", {0xA9, 0x05, 0x85, 0x10, 0x85, 0x10}, WatchKind::Write, "0010 @2",
     "write $05 to $0010 (score) at $0404"},
    {"no second hit", {0xA9, 0x05, 0x85, 0x10, 0xEA}, WatchKind::Write, "0010 @2", ""},
};

class WatchpointsTest : public test::MachineTest {
protected:
    Symbols names;
    RunHook hook;
};

// Runs one case's program on a fresh machine with its watch until it stops or runs out; the text of the
// stop, or "".
std::string RunCase(const WatchCase& c) {
    auto owner = test::MakeMachine();
    Machine& m = *owner;
    Symbols names;
    names.Add("score", 0x10, false);
    m.CpuMem[0x10] = 7;
    m.PpuMem[0x2005] = 9;
    for (size_t i = 0; i < c.program.size(); ++i) m.CpuMem[0x400 + i] = static_cast<Cell>(c.program[i]);
    m.CpuMem[0x400 + c.program.size()] = 0xEA;  // NOP, then the end of the budget
    m.RegPC = 0x400;
    m.VramAddr = 0x2005;
    std::string error;
    auto w = ParseWatch(c.watch, c.kind, &names, error);
    EXPECT_TRUE(w) << c.what << ": " << error;
    if (!w) return "?";
    RunHook hook;
    hook.watches.Add(*w);
    EXPECT_TRUE(hook.active());
    m.DataHook = hook.DataAccess();
    ExecuteCpuTraced(m, 12, hook);
    m.DataHook = nullptr;
    hook.AfterCall();
    if (hook.stop != RunHook::Stop::Watch) return "";
    return DescribeHit(*hook.lastHit, hook.watches.list(), &names);
}

TEST_F(WatchpointsTest, EachKindOfAddressAccessAndCondition) {
    for (const WatchCase& c : kCases) EXPECT_EQ(RunCase(c), c.hit) << c.what;
}

TEST_F(WatchpointsTest, AStopComesAfterTheAccessingInstructionAndTheRunGoesOnFromThere) {
    // LDA #5; STA $10; INX; INX
    Poke(0x400, {0xA9, 0x05, 0x85, 0x10, 0xE8, 0xE8});
    m.RegPC = 0x400;
    std::string error;
    hook.watches.Add(*ParseWatch("0010", WatchKind::Write, nullptr, error));
    m.DataHook = hook.DataAccess();
    ExecuteCpuTraced(m, 100, hook);
    EXPECT_EQ(hook.stop, RunHook::Stop::Watch);
    EXPECT_EQ(m.RegPC, 0x404);  // the store ran, the INX did not
    EXPECT_EQ(m.CpuMem[0x10], 5);
    hook.stop = RunHook::Stop::None;
    ExecuteCpuTraced(m, 5, hook);
    EXPECT_EQ(m.RegX, 2);
    EXPECT_EQ(hook.stop, RunHook::Stop::None);
}

TEST_F(WatchpointsTest, ConditionAloneStopsBeforeTheInstructionWhereItHolds) {
    // INX forever.
    Poke(0x400, {0xE8, 0x4C, 0x00, 0x04});
    m.RegPC = 0x400;
    std::string error;
    Watch w{.kind = WatchKind::Execute, .first = 0, .last = 0xFFFF};
    w.condition = Expression::Parse("X == 3 && PC == $0400", nullptr, error);
    ASSERT_TRUE(w.condition) << error;
    hook.watches.Add(std::move(w));
    EXPECT_FALSE(hook.watches.anyData());
    ExecuteCpuTraced(m, 1000, hook);
    EXPECT_EQ(hook.stop, RunHook::Stop::Watch);
    EXPECT_EQ(m.RegX, 3);
    EXPECT_EQ(m.RegPC, 0x400);
    EXPECT_EQ(DescribeHit(*hook.lastHit, hook.watches.list(), nullptr), "condition X == 3 && PC == $0400 at $0400");
    // Going on runs that instruction, then the condition no longer holds.
    hook.stop = RunHook::Stop::None;
    ExecuteCpuTraced(m, 20, hook);
    EXPECT_EQ(hook.stop, RunHook::Stop::None);
    EXPECT_GT(m.RegX, 3);
}

TEST(Watchpoints, DisabledOrRemovedWatchesLeaveThePlainInterpreter) {
    RunHook hook;
    std::string error;
    hook.watches.Add(*ParseWatch("0010", WatchKind::Write, nullptr, error));
    EXPECT_TRUE(hook.active());
    hook.watches.SetEnabled(0, false);
    EXPECT_FALSE(hook.active());
    EXPECT_EQ(hook.DataAccess(), nullptr);
    hook.watches.SetEnabled(0, true);
    hook.watches.Remove(0);
    EXPECT_FALSE(hook.active());
}

TEST(Watchpoints, BadWatchesSayWhy) {
    Symbols names;
    names.Add("score", 0x10);
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"nothing_known", "unknown name"},
        {"10000", "outside $0-$FFFF"},
        {"0020..0010", "range ends before it starts"},
        {"0010 if A ==", "bad condition: expression ends early"},
        {"0010 if foo == 1", "bad condition: unknown name foo"},
        {"0010 @0", "bad hit count"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseWatch(c.text, WatchKind::Write, &names, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace
}  // namespace lumbra
