#pragma once
// A main window with a recording toolkit, a settings folder of its own and a cartridge built from bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fixtures.h"
#include "frontend/emu.h"
#include "recording_toolkit.h"

namespace lumbra::test {

struct Observer : RunObserver {
    std::function<void(Emu&)> entered, frame;
    std::function<void(Emu&, int)> block;
    long frames = 0, blocks = 0;
    long stopAfterFrames = -1;  // sets Paused once this many frames were counted
    void LoopEntered(Emu& e) override {
        if (entered) entered(e);
    }
    void FrameCounted(Emu& e) override {
        ++frames;
        if (frame) frame(e);
        if (stopAfterFrames >= 0 && frames >= stopAfterFrames) e.flags().Paused = true;
    }
    void BlockDone(Emu& e, int scanLine) override {
        ++blocks;
        if (block) block(e, scanLine);
    }
};

// A 16-bit counter at $10/$11 counted up for ever: INC $10, BNE +2, INC $11, JMP $C000.
inline std::vector<uint8_t> Count16() { return {0xE6, 0x10, 0xD0, 0x02, 0xE6, 0x11, 0x4C, 0x00, 0xC0}; }
inline int Counter16(const Machine& m) { return m.CpuMem[0x10] + 256 * m.CpuMem[0x11]; }

class EmuTest : public ::testing::Test {
protected:
    // Writes settings, then starts the window (load handler) with the observer attached.
    void Boot(const std::string& ini = "") {
        if (!ini.empty()) home.WriteText("lumbra32.ini", ini);
        emu = std::make_unique<Emu>(tk, home.path().string());
        emu->SetObserver(&obs);
        emu->Load();
    }
    // Opens a cartridge through the Open command (which starts the run loop).
    void Open(const PrgBuilder& prg, std::vector<uint8_t> chr = std::vector<uint8_t>(8192, 0)) {
        const std::string path = home.Write("game.nes", MakeInes(prg.bytes(), chr));
        tk.fileAnswers.push_back(FileChoice{path, "game.nes"});
        emu->MenuOpen();
    }
    Machine& m() { return emu->machine(); }

    TempDir home;
    RecordingToolkit tk;
    Observer obs;
    std::unique_ptr<Emu> emu;
};

}  // namespace lumbra::test
