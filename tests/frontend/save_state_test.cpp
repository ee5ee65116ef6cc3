// Save states: a state loaded into a fresh emulator goes on exactly as the run it was saved from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "automation/run_session.h"
#include "demo_cartridge.h"
#include "emu_fixture.h"
#include "session/emu_state.h"

namespace lumbra::test {
namespace {

// --- random cartridges -----------------------------------------------------------------------------------

// A program of random pieces that reach every part of the machine a state holds: picture memory through
// ports 6 and 7, the control and mask ports (NMI on and off, background and sprites on and off), sprite
// memory directly and by DMA, the status port in a wait loop (advanced in one step with idle skip), the
// pad, and RAM. An NMI handler counts and copies sprites. The pattern bytes are random too.
std::vector<uint8_t> RandomCartridge(std::mt19937& rng) {
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    std::vector<uint8_t> code;
    auto add = [&](std::initializer_list<uint8_t> b) { code.insert(code.end(), b); };
    const int pieces = 6 + static_cast<int>(rng() % 10);
    for (int i = 0; i < pieces && code.size() < 0x0F00; ++i) {
        switch (rng() % 9) {
            case 0:  // an address in picture memory, then a few bytes into it
                add({0xA9, static_cast<uint8_t>(0x20 + (rng() % 8)), 0x8D, 0x06, 0x20, 0xA9, byte(), 0x8D, 0x06, 0x20});
                for (int k = static_cast<int>(rng() % 6); k >= 0; --k) add({0xA9, byte(), 0x8D, 0x07, 0x20});
                break;
            case 1:  // control: name table, pattern tables, NMI
                add({0xA9, static_cast<uint8_t>(byte() & 0x9B), 0x8D, 0x00, 0x20});
                break;
            case 2:  // mask: background and sprites
                add({0xA9, static_cast<uint8_t>(byte() & 0x18), 0x8D, 0x01, 0x20});
                break;
            case 3:  // a sprite byte in page 2, then DMA
                add({0xA2, byte(), 0xA9, byte(), 0x9D, 0x00, 0x02, 0xA9, 0x02, 0x8D, 0x14, 0x40});
                break;
            case 4:  // wait for the vertical blank
                add({0xAD, 0x02, 0x20, 0x10, 0xFB});
                break;
            case 5:  // the pad: strobe, read, keep
                add({0xA9, 0x01, 0x8D, 0x16, 0x40, 0xAD, 0x16, 0x40, 0x85, byte()});
                break;
            case 6:  // RAM counting
                add({0xE6, byte(), 0xA5, byte(), 0x69, byte(), 0x85, byte()});
                break;
            case 7:  // sprite port: address, data
                add({0xA9, byte(), 0x8D, 0x03, 0x20, 0xA9, byte(), 0x8D, 0x04, 0x20});
                break;
            default:  // a short delay loop
                add({0xA2, byte(), 0xCA, 0xD0, 0xFD});
                break;
        }
    }
    add({0x4C, 0x00, 0xC0});
    PrgBuilder prg;
    prg.At(0xC000, code);
    // NMI: INC $20, LDA #$02, STA $4014, RTI.
    prg.At(0xF000, {0xE6, 0x20, 0xA9, 0x02, 0x8D, 0x14, 0x40, 0x40});
    prg.Brk(0xC000).Nmi(0xF000);
    std::vector<uint8_t> chr(8192);
    for (auto& b : chr) b = byte();
    return MakeInes(prg.bytes(), chr);
}

// --- one run -----------------------------------------------------------------------------------------------

// Hashes every trace line the run would write (FNV-1a over the text).
struct TraceHash : TraceHook {
    uint64_t h = 1469598103934665603ull;
    bool on = false;
    bool BeforeInstruction(const Machine& m, int cyclesInCall) override {
        if (!on) return true;
        for (char c : TraceLine(m, m.TotalCycles + static_cast<uint64_t>(cyclesInCall))) {
            h ^= static_cast<uint8_t>(c);
            h *= 1099511628211ull;
        }
        return true;
    }
};

struct RunSetup {
    std::string ini;
    bool idleSkip = true;
    bool trace = false;
    bool scalesDrawing = false;  // the window's way: the display picture's copies owed until read
    bool debuggerRun = false;    // the debugger's Run command: every instruction one by one, its own budget
    // The loaded run: the state is loaded right after Open (loadLead < 0), or in the middle of a run of
    // its own after loadLead frames, after the block that reaches loadLine.
    int loadLead = -1, loadLine = 8;
    int skip = 0;
    std::vector<uint8_t> pads;  // the pad's keys at each counted frame from the start
};

// The observer of the fixture, with the hook right after Open.
struct Opener : Observer {
    std::function<void(Emu&)> opened;
    void Opened(Emu& e) override {
        if (opened) opened(e);
    }
};

struct Run {
    TempDir home;
    RecordingToolkit tk;
    Opener obs;
    TraceHash trace;
    std::unique_ptr<Emu> emu;

    void Boot(const RunSetup& s) {
        home.WriteText("lumbra32.ini", s.ini);
        tk.scalesDrawing = s.scalesDrawing;
        emu = std::make_unique<Emu>(tk, home.path().string());
        emu->SetObserver(&obs);
        emu->Load();
        if (s.debuggerRun) {
            emu->MenuDebugger();
            emu->DebuggerButton(1);
        }
        emu->machine().IdleSkip = s.idleSkip;
        if (s.trace) emu->SetTrace(&trace);
    }
    void Open(const std::string& rom) {
        tk.fileAnswers.push_back(FileChoice{rom, "game.nes"});
        emu->MenuOpen();
    }
};

// Everything a state holds and every output a run gives, compared whole.
void ExpectSame(Emu& a, Emu& b, const TraceHash& ta, const TraceHash& tb) {
    const Machine &x = a.machine(), &y = b.machine();
    EXPECT_TRUE(x.CpuMem == y.CpuMem) << "CPU memory";
    EXPECT_TRUE(x.PpuMem == y.PpuMem) << "picture memory";
    EXPECT_TRUE(x.SpriteMem == y.SpriteMem) << "sprite memory";
    EXPECT_EQ(TraceLine(x, x.TotalCycles), TraceLine(y, y.TotalCycles));
    EXPECT_EQ(x.TotalInstructions, y.TotalInstructions);
    EXPECT_EQ(std::tie(x.PpuCtrl, x.PpuMask, x.PpuStatus, x.SpriteAddr, x.VramAddr, x.VramReadSkip, x.PadShift),
              std::tie(y.PpuCtrl, y.PpuMask, y.PpuStatus, y.SpriteAddr, y.VramAddr, y.VramReadSkip, y.PadShift));
    EXPECT_EQ(std::tie(x.EffAddr, x.OpValue, x.CurOpcode, x.CycleCount), std::tie(y.EffAddr, y.OpValue, y.CurOpcode, y.CycleCount));
    const Screens &s = a.screens(), &t = b.screens();
    auto same = [](const Surface& p, const Surface& q) {
        return std::memcmp(p.data(), q.data(), sizeof(Pixel) * static_cast<size_t>(p.width() * p.height())) == 0;
    };
    EXPECT_TRUE(same(s.Pant[0], t.Pant[0])) << "drawing picture";
    EXPECT_TRUE(same(a.DisplayPicture(), b.DisplayPicture())) << "display picture";
    EXPECT_EQ(std::memcmp(s.DisplayShown, t.DisplayShown, sizeof s.DisplayShown), 0);
    EXPECT_TRUE(same(s.Sprite, t.Sprite)) << "sprite store";
    for (size_t i = 0; i < s.Pat.size(); ++i) EXPECT_TRUE(same(s.Pat[i], t.Pat[i])) << "tile picture " << i;
    EXPECT_TRUE(s.DrawnTiles == t.DrawnTiles);
    EXPECT_EQ(std::memcmp(s.DirtyBlocks, t.DirtyBlocks, sizeof s.DirtyBlocks), 0);
    EXPECT_TRUE(s.SavedX == t.SavedX && s.SavedY == t.SavedY);
    EXPECT_EQ(std::tie(s.SpritesShown, s.RedrawAll), std::tie(t.SpritesShown, t.RedrawAll));
    EXPECT_EQ(ta.h, tb.h) << "trace";
    EXPECT_EQ(a.framesCounted(), b.framesCounted());
    const SequencerState p = a.Sequencer(), q = b.Sequencer();
    EXPECT_EQ(std::tie(p.ScanLine, p.FrameCounter, p.CycleCarry), std::tie(q.ScanLine, q.FrameCounter, q.CycleCarry));
}

// Runs the cartridge, saves a state after the block that reaches saveLine in frame saveFrame, goes on for
// more frames; then loads that state into a fresh emulator right after Open and runs the same frames with
// the same pad; both must end the same.
void ExpectLoadedRunGoesOnTheSame(const std::string& rom, const RunSetup& setup, long saveFrame, int saveLine, long more) {
    Run a;
    std::vector<uint8_t> state;
    long savedAt = -1;
    auto pad = [&](Emu& e, long frame) {
        e.machine().PadState = setup.pads[static_cast<size_t>(frame) % setup.pads.size()];
    };
    a.obs.frame = [&](Emu& e) { pad(e, e.framesCounted()); };
    // saveLine < 0: saved right after Open, before the first loop (a state that starts afresh).
    a.obs.opened = [&](Emu& e) {
        if (saveLine >= 0) return;
        SaveState(e, state);
        savedAt = e.framesCounted();
        a.trace.on = true;
    };
    a.obs.block = [&](Emu& e, int line) {
        if (savedAt < 0 && e.framesCounted() == saveFrame && line == saveLine) {
            SaveState(e, state);
            savedAt = e.framesCounted();
            a.trace.on = true;
        }
        if (savedAt >= 0 && e.framesCounted() == savedAt + more && line == 8) e.flags().Paused = true;
    };
    a.Boot(setup);
    a.Open(rom);
    ASSERT_GE(savedAt, 0);

    Run b;
    LoadResult loaded;
    bool done = false;
    if (setup.loadLead < 0) {
        b.trace.on = true;
        b.obs.frame = [&](Emu& e) { pad(e, savedAt + b.obs.frames); };
        b.obs.stopAfterFrames = more;
        b.obs.opened = [&](Emu& e) {
            loaded = LoadState(e, state);
            done = true;
        };
    } else {
        // Loaded inside a running loop, as rewind and run-ahead load: the frames counted come back with
        // the state, so the pad follows them.
        b.obs.frame = [&](Emu& e) { pad(e, e.framesCounted()); };
        b.obs.block = [&](Emu& e, int line) {
            if (!done && b.obs.frames >= setup.loadLead && line == setup.loadLine) {
                loaded = LoadState(e, state);
                done = true;
                b.trace.on = true;
                return;
            }
            if (done && e.framesCounted() == savedAt + more && line == 8) e.flags().Paused = true;
        };
    }
    b.Boot(setup);
    b.Open(rom);
    ASSERT_TRUE(done);
    ASSERT_TRUE(loaded);
    ExpectSame(*a.emu, *b.emu, a.trace, b.trace);
}

std::string RandomIni(std::mt19937& rng, RunSetup& s) {
    static const char* sizes[] = {"256x240", "256x256", "320x200", "512x480", "640x480"};
    auto flag = [&] { return (rng() & 1) ? "Uses" : "Nope"; };
    s.skip = static_cast<int>(rng() % 5);
    std::string ini = "[Options]\nResolution=" + std::string(sizes[rng() % 5]) + "\nDoubble Buffer=" + flag() +
                      "\nUse Mask=" + flag() + "\nDirty Retangle=" + flag() + "\nFrameskip=" + std::to_string(s.skip) +
                      "\n";
    return ini;
}

int SeedCount() {
    // LUMBRA_STATE_SEEDS sets how many; the sanitizer build's suite runs fewer (scripts/test sets it).
    if (const char* e = std::getenv("LUMBRA_STATE_SEEDS")) return std::max(1, std::atoi(e));
    return 1000;
}

TEST_F(EmuTest, ASlotCommandChosenInALoopWaitsForTheFrameBoundaryOrTheLoopsEnd) {
    Boot();
    std::vector<Cell> ramAtBoundary, ramAtEnd;
    obs.block = [&](Emu& e, int line) {
        if (e.framesCounted() == 2 && line == 16) e.MenuSaveState(1);  // made at the next frame boundary
        if (e.framesCounted() == 3 && line == 8) ramAtBoundary.assign(e.machine().CpuMem.begin(), e.machine().CpuMem.begin() + 0x800);
        if (e.framesCounted() == 4 && line == 40) {
            e.MenuSaveState(2);  // the loop leaves at the end of this block: made then
            e.flags().Paused = true;
            ramAtEnd.assign(e.machine().CpuMem.begin(), e.machine().CpuMem.begin() + 0x800);
        }
    };
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
    obs.block = nullptr;
    ASSERT_TRUE(std::filesystem::exists(emu->StateSlotPath(1)));
    ASSERT_TRUE(std::filesystem::exists(emu->StateSlotPath(2)));
    for (int slot : {1, 2}) {
        emu->MenuLoadState(slot);
        const std::vector<Cell> ram(m().CpuMem.begin(), m().CpuMem.begin() + 0x800);
        EXPECT_EQ(ram, slot == 1 ? ramAtBoundary : ramAtEnd) << "slot " << slot;
        EXPECT_EQ(emu->Sequencer().ScanLine, slot == 1 ? 8 : 40);
    }
    EXPECT_TRUE(tk.messages.empty());
    EXPECT_EQ(tk.statusMessages, (std::vector<std::string>{"State 1 saved", "State 2 saved", "State 1 loaded",
                                                           "State 2 loaded"}));

    // A load chosen while the loop runs comes at the next frame boundary too; the frames counted go on.
    std::vector<Cell> ramAfterLoad;
    long framesAtLoad = 0;
    obs.block = [&](Emu& e, int line) {
        if (obs.frames == 2 && line == 16) e.MenuLoadState(1);
        if (obs.frames == 3 && line == 8) {
            ramAfterLoad.assign(e.machine().CpuMem.begin(), e.machine().CpuMem.begin() + 0x800);
            framesAtLoad = e.framesCounted();
            e.flags().Paused = true;
        }
    };
    obs.frames = 0;
    const long before = emu->framesCounted();
    emu->MenuPause();  // resumes
    EXPECT_EQ(ramAfterLoad, ramAtBoundary);
    EXPECT_EQ(framesAtLoad, before + 3);
}

TEST_F(EmuTest, SlotFilesThatCannotBeWrittenOrReadAreBoxesAndEarlierOnesStayWhole) {
    Boot();
    obs.stopAfterFrames = 3;
    Open(PrgBuilder().At(0xC000, Count16()).Brk(0xC000));
    // A file where the states folder should be: the folder cannot be made.
    home.WriteText("states", "in the way");
    emu->MenuSaveState(4);
    ASSERT_EQ(tk.messages.size(), 1u);
    EXPECT_EQ(tk.messages[0].text, "The state could not be written to " + emu->StateSlotPath(4) + ".");
    EXPECT_TRUE(tk.statusMessages.empty());
    // An earlier state is replaced whole or not at all: a directory in the file's place stays, and so
    // does the state of another slot.
    std::filesystem::remove(home.file("states"));
    emu->MenuSaveState(5);
    const std::vector<uint8_t> earlier = ReadFile(emu->StateSlotPath(5));
    std::filesystem::create_directories(emu->StateSlotPath(4));
    emu->MenuSaveState(4);
    EXPECT_EQ(tk.messages.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(emu->StateSlotPath(4)));
    EXPECT_EQ(ReadFile(emu->StateSlotPath(5)), earlier);
    // Loading: an empty slot says so in the status bar; the folder in slot 4's place cannot be read.
    emu->MenuLoadState(6);
    EXPECT_EQ(tk.statusMessages.back(), "State 6 is empty");
    emu->MenuLoadState(4);
    ASSERT_EQ(tk.messages.size(), 3u);
    EXPECT_EQ(tk.messages[2].text, emu->StateSlotPath(4) + " cannot be read.");
}

TEST_F(EmuTest, ASlotFileNamesTheCartridgeAndItsHash) {
    Boot();
    obs.stopAfterFrames = 1;
    // A long name of two-byte characters: cut to at most 100 bytes, never inside a character.
    std::string title = "a";  // then byte 100 is the second of a character's two
    for (int i = 0; i < 70; ++i) title += "\xC3\xA9";  // "é"
    title += ".nes";
    const std::string path = home.Write(title, MakeInes(PrgBuilder().At(0xC000, Count16()).Brk(0xC000).bytes(),
                                                        std::vector<uint8_t>(8192, 0)));
    tk.fileAnswers.push_back(FileChoice{path, title});
    emu->MenuOpen();
    const std::string hash = HexDigits(Sha256Of(ReadFile(path)), 8);
    const std::string name = std::filesystem::path(emu->StateSlotPath(7)).filename().string();
    EXPECT_EQ(name, title.substr(0, 99) + "-" + hash + "-7.state");
    EXPECT_EQ(std::filesystem::path(emu->StateSlotPath(7)).parent_path(), home.path() / "states");
    emu->MenuSaveState(7);
    EXPECT_TRUE(std::filesystem::exists(emu->StateSlotPath(7)));
}

// The seeds in four parts, so that the suite runs them side by side.
class SaveStateSeeds : public ::testing::TestWithParam<int> {};

TEST_P(SaveStateSeeds, LoadedRunGoesOnExactlyAsTheSavedRun) {
    TempDir roms;
    const int seeds = SeedCount(), part = GetParam();
    for (int seed = seeds * part / 4; seed < seeds * (part + 1) / 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed));
        RunSetup s;
        s.ini = RandomIni(rng, s);
        s.idleSkip = rng() & 1;
        s.scalesDrawing = rng() & 1;
        s.trace = seed % 25 == 0;
        s.debuggerRun = seed % 20 == 7;
        for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i) s.pads.push_back(static_cast<uint8_t>(rng()));
        if (rng() & 1) {
            s.loadLead = static_cast<int>(rng() % 4);
            s.loadLine = static_cast<int>(rng() % 32) * 8;
        }
#if LUMBRA_HAVE_DEMO
        const bool demo = seed % 4 == 0;
#else
        const bool demo = false;
#endif
        const std::string rom = demo ? std::string(LUMBRA_DEMO_ROM) : roms.Write("random.nes", RandomCartridge(rng));
        // Saved at a frame boundary, inside the frame-skip cycle when frames are skipped, right after the
        // vertical blank's NMI (the block that reaches line 232), at any block, or before the first loop.
        const int kind = static_cast<int>(rng() % 16);
        const int line = kind < 5 ? 8 : kind < 10 ? 232 : kind < 15 ? static_cast<int>(rng() % 32) * 8 : -1;
        const long frame = 1 + static_cast<long>(rng() % (demo ? 40 : 10));
        const long more = 1 + static_cast<long>(rng() % 6);
        ExpectLoadedRunGoesOnTheSame(rom, s, frame, line, more);
        if (::testing::Test::HasFailure()) break;
    }
}
INSTANTIATE_TEST_SUITE_P(Parts, SaveStateSeeds, ::testing::Range(0, 4));

}  // namespace
}  // namespace lumbra::test
