// The hooked interpreter: the hook sees every instruction before it runs and can stop the call there.
#include <utility>
#include <vector>

#include "cpu_fixture.h"

namespace lumbra {
namespace {

using CpuHookTest = test::MachineTest;

// Stops before the instruction at `stopAt`, once: the next call goes past it.
struct StopOnce : TraceHook {
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override {
        seen.push_back({m.RegPC, cyclesInCall});
        if (m.RegPC == stopAt && !stopped) {
            stopped = true;
            return false;
        }
        return true;
    }
    int32_t stopAt = -1;
    bool stopped = false;
    std::vector<std::pair<int32_t, int>> seen;
};

TEST_F(CpuHookTest, StoppingBeforeAnInstructionLeavesItUnrun) {
    Poke(0x0200, {0xA9, 0x05, 0xAA, 0xE8, 0xEA});  // LDA #5 (3 cycles); TAX (2); INX (2); NOP
    m.RegPC = 0x0200;
    StopOnce hook;
    hook.stopAt = 0x0203;
    // Stopped before the INX after 5 cycles: the rest of the budget is returned, the INX not counted.
    EXPECT_EQ(ExecuteCpuTraced(m, 100, hook).left, 95);
    EXPECT_EQ(m.RegPC, 0x0203);
    EXPECT_EQ(m.RegX, 5);
    EXPECT_EQ(m.TotalInstructions, 2u);
    EXPECT_EQ(m.TotalCycles, 5u);
    EXPECT_EQ(hook.seen, (std::vector<std::pair<int32_t, int>>{{0x0200, 0}, {0x0202, 3}, {0x0203, 5}}));
    // The next call runs it.
    EXPECT_EQ(ExecuteCpuTraced(m, 1, hook).left, -1);
    EXPECT_EQ(m.RegX, 6);
    EXPECT_EQ(m.TotalInstructions, 3u);
    // Stopping before the first instruction of a call runs nothing and returns the whole budget.
    hook.stopped = false;
    hook.stopAt = 0x0204;
    EXPECT_EQ(ExecuteCpuTraced(m, 7, hook).left, 7);
    EXPECT_EQ(m.RegPC, 0x0204);
}

}  // namespace
}  // namespace lumbra
