// Run-ahead: the picture shown is the one a run without it has that many frames later; the console itself
// runs exactly as without it.
#include <gtest/gtest.h>

#include "automation/frame_hashes.h"
#include "demo_cartridge.h"
#include "emu_fixture.h"
#include "process.h"

namespace lumbra::test {
namespace {

uint64_t Hash(const Surface& p) { return PictureHash(p, p.width(), p.height()); }

// The demo while playing: Start at 60, left from 100 to 160, right from 120 to 150.
const std::vector<std::pair<long, int>> kScript = {{60, 'S'}, {62, -'S'}, {100, kKeyLeft}, {160, -kKeyLeft},
                                                   {120, kKeyRight}, {150, -kKeyRight}};
void ApplyScript(Emu& e, long frame) {
    for (const auto& [f, key] : kScript) {
        if (f != frame) continue;
        if (key > 0) e.KeyDown(key, false, false, false);
        if (key < 0) e.KeyUp(-key, false, false, false);
    }
}

// The drawing pictures a run shows, one hash per counted frame: its own (run-ahead off) or the copy's.
std::vector<uint64_t> ShownPictures(int ahead, int frameSkip, const char* settings) {
    TempDir folder;
    RecordingToolkit t;
    folder.WriteText("lumbra32.ini", std::string("[Options]\r\n") + settings + "Frameskip=" + std::to_string(frameSkip) +
                                         "\r\nRun Ahead=" + std::to_string(ahead) + "\r\n");
    Emu e(t, folder.path().string());
    Observer o;
    o.stopAfterFrames = 180;
    o.frame = [&](Emu& emu) { ApplyScript(emu, o.frames); };
    std::vector<uint64_t> shown;
    // Run-ahead runs where the next frame begins, after the frame's step: the block that ends there shows it.
    o.block = [&](Emu& emu, int scanLine) {
        if (scanLine != 8) return;
        const Console* c = ahead > 0 ? emu.aheadConsole() : &emu.console();
        shown.push_back(c ? Hash(c->screens().Pant[0]) : 0);
    };
    e.SetObserver(&o);
    e.Load();
    EXPECT_EQ(e.RunAhead(), ahead);
    t.fileAnswers.push_back(FileChoice{LUMBRA_DEMO_ROM, "demo.nes"});
    e.MenuOpen();
    return shown;
}

TEST(RunAhead, TheShownPictureIsTheOneOfNFramesLater) {
    LUMBRA_NEEDS_DEMO();
    // Double buffering with dirty rectangles: the copy presents into its own display picture as well.
    for (const char* settings : {"Doubble Buffer=Uses\r\nDirty Retangle=Uses\r\nResolution=512x480\r\n"}) {
        for (int skip : {0, 3}) {
            SCOPED_TRACE(std::string(settings) + " frame skip " + std::to_string(skip));
            const std::vector<uint64_t> plain = ShownPictures(0, skip, settings);
            for (int ahead : {1, 2}) {
                SCOPED_TRACE(ahead);
                const std::vector<uint64_t> shown = ShownPictures(ahead, skip, settings);
                ASSERT_EQ(shown.size(), plain.size());
                int compared = 0;
                for (size_t f = 0; f + static_cast<size_t>(ahead) < plain.size(); ++f) {
                    // Frame f + 1 is counted at index f; the copy ran from there with the pad held before the
                    // script's item of that frame, which is what the plain run holds over the next frames
                    // unless the script changes it from that frame on.
                    const long frame = static_cast<long>(f) + 1;
                    bool changes = false;
                    for (const auto& item : kScript) changes |= item.first >= frame && item.first < frame + ahead;
                    if (changes) continue;
                    ASSERT_EQ(shown[f], plain[f + static_cast<size_t>(ahead)]) << "frame " << frame;
                    ++compared;
                }
                EXPECT_GT(compared, 160);
            }
        }
    }
}

// The same pad script with run-ahead off, 1 and 2 frames: the same RAM, recording and trace, byte for byte.
TEST(RunAhead, TheConsoleRunsAsWithoutIt) {
    LUMBRA_NEEDS_DEMO();
    TempDir dir;
    std::vector<std::string> ram, recording, trace;
    for (const char* ahead : {"Off", "1", "2"}) {
        SCOPED_TRACE(ahead);
        const std::string home = dir.file(std::string("home") + ahead);
        std::filesystem::create_directory(home);
        dir.WriteText(std::string("home") + ahead + "/lumbra32.ini", std::string("[Options]\r\nRun Ahead=") + ahead + "\r\n");
        const std::string tag = ahead;
        const auto r = RunProgram(Lumbra32(), {"--headless", LUMBRA_DEMO_ROM, "--home", home, "--frames", "68",
                                               "--input", "0:-,60:S,62:-,64:L", "--dump-ram",
                                               dir.file("ram" + tag), "--record-input", dir.file("rec" + tag),
                                               "--trace", dir.file("trace" + tag)});
        ASSERT_EQ(r.status, 0) << r.err;
        auto read = [&](const std::string& name) {
            const std::vector<uint8_t> b = ReadFile(dir.file(name + tag));
            return std::string(b.begin(), b.end());
        };
        ram.push_back(read("ram"));
        recording.push_back(read("rec"));
        trace.push_back(read("trace"));
    }
    EXPECT_GT(trace[0].size(), 100000u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(ram[i] == ram[0]) << i;
        EXPECT_EQ(recording[i], recording[0]) << i;
        EXPECT_TRUE(trace[i] == trace[0]) << i;
    }
}

}  // namespace
}  // namespace lumbra::test
