// The demo and the benchmark cartridges run the same with wait loops advanced in one step and with every
// instruction run: RAM, registers, flags, cycle and instruction counts and both pictures agree after every
// frame, while the game is played (the pad changes) and while it waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_cartridge.h"
#include "emu_fixture.h"
#include "session/pad_keys.h"

namespace lumbra::test {
namespace {

std::string Cartridge(const std::string& name) {
    return (std::filesystem::path(LUMBRA_DEMO_ROM).parent_path() / name).string();
}

// One emulator running a cartridge for a number of frames, holding Left and then Right from frame 100 on.
struct CartridgeRun {
    TempDir home;
    RecordingToolkit tk;
    Observer obs;
    std::unique_ptr<Emu> emu;
    std::vector<std::string> states;  // the machine after every frame, as text

    CartridgeRun(const std::string& rom, bool skip, long frames) {
        emu = std::make_unique<Emu>(tk, home.path().string());
        emu->SetObserver(&obs);
        emu->Load();
        emu->machine().IdleSkip = skip;
        obs.stopAfterFrames = frames;
        obs.frame = [this](Emu& e) {
            if (obs.frames == 60) e.KeyDown('S', false, false, false);
            if (obs.frames == 62) e.KeyUp('S', false, false, false);
            if (obs.frames == 100) e.KeyDown(kKeyLeft, false, false, false);
            if (obs.frames == 160) e.KeyUp(kKeyLeft, false, false, false);
            if (obs.frames == 160) e.KeyDown(kKeyRight, false, false, false);
            states.push_back(State(e.machine()));
        };
        tk.fileAnswers.push_back(FileChoice{rom, std::filesystem::path(rom).filename().string()});
        emu->MenuOpen();
    }

    static std::string State(const Machine& m) {
        std::string s;
        const auto add = [&s](const char* name, long long value) {
            s += name;
            s += std::to_string(value);
            s += ' ';
        };
        add("A", m.RegA), add("X", m.RegX), add("Y", m.RegY), add("SP", m.RegSP), add("PC", m.RegPC);
        add("P", StatusByte(m)), add("op", m.CurOpcode), add("ea", m.EffAddr), add("v", m.OpValue);
        add("cyc", m.CycleCount), add("total", static_cast<long long>(m.TotalCycles));
        add("ins", static_cast<long long>(m.TotalInstructions)), add("ppu", m.PpuStatus);
        for (int a = 0; a < 0x800; ++a) add("", m.CpuMem[a]);
        return s;
    }
};

TEST(WaitLoopTest, CartridgesRunTheSameWithAndWithoutSkipping) {
    LUMBRA_NEEDS_DEMO();
    for (const char* name : {"demo.nes", "bench_still.nes", "bench_busy.nes"}) {
        CartridgeRun skip(Cartridge(name), true, 400);
        CartridgeRun each(Cartridge(name), false, 400);
        ASSERT_EQ(skip.tk.messages, each.tk.messages) << name;
        ASSERT_EQ(skip.states.size(), 400u) << name;
        ASSERT_EQ(skip.states.size(), each.states.size()) << name;
        for (size_t f = 0; f < skip.states.size(); ++f) ASSERT_EQ(skip.states[f], each.states[f]) << name << " frame " << f + 1;
        const Machine& a = skip.emu->machine();
        const Machine& b = each.emu->machine();
        EXPECT_TRUE(a.CpuMem == b.CpuMem) << name;
        EXPECT_TRUE(a.PpuMem == b.PpuMem) << name;
        EXPECT_TRUE(a.SpriteMem == b.SpriteMem) << name;
        for (int p = 0; p < 2; ++p) {
            const Surface& sa = skip.emu->screens().Pant[p];
            const Surface& sb = each.emu->screens().Pant[p];
            EXPECT_TRUE(std::equal(sa.data(), sa.data() + sa.width() * sa.height(), sb.data())) << name << " picture " << p;
        }
    }
}

}  // namespace
}  // namespace lumbra::test
