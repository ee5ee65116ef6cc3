#pragma once
// A main window with a recording toolkit, a settings folder of its own and a cartridge built from bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "session/emu.h"
#include "recording_toolkit.h"

namespace lumbra::test {

// INX, JMP $C000, entered through the start-up BRK.
inline PrgBuilder Counter() { return std::move(PrgBuilder().At(0xC000, {0xE8, 0x4C, 0x00, 0xC0}).Brk(0xC000)); }

// The lines of a text box, split at CR LF.
inline std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find("\r\n", start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return out;
        start = p + 2;
    }
}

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

// Reads the pad each pass: strobe $4016, then eight reads stored at $20..$27 (65 for a held button).
inline PrgBuilder PadReader() {
    return std::move(PrgBuilder()
                         .At(0xC000, {0xA9, 0x01, 0x8D, 0x16, 0x40, 0xA9, 0x00, 0x8D, 0x16, 0x40, 0xA2, 0x00, 0xAD,
                                      0x16, 0x40, 0x95, 0x20, 0xE8, 0xE0, 0x08, 0xD0, 0xF6, 0x4C, 0x00, 0xC0})
                         .Brk(0xC000));
}

// A window running the pad reader: what the game reads of the pad after a few frames.
class PadReaderTest : public EmuTest {
protected:
    // Runs a few frames and returns the buttons the game read (a bit per held button, A first).
    int GameRead() {
        obs.frames = 0;
        obs.stopAfterFrames = 3;
        emu->flags().Paused = false;
        emu->RunLoop();
        int pad = 0;
        for (int i = 0; i < 8; ++i) pad |= (m().CpuMem[0x20 + i] & 0xFF) == 65 ? 1 << i : 0;
        return pad;
    }
    void OpenReader() {
        obs.stopAfterFrames = 1;
        Open(PadReader());
    }
};

}  // namespace lumbra::test
