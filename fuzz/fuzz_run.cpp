// libFuzzer target for the whole program: a settings file, a pad script and a cartridge image go through
// the same steps as `lumbra32 --headless ROM`: the run session (start options, pad script, trace writer,
// outputs), the load handler, the Open command with the loader, layout and tile cache, and the run loop
// with drawing and presentation, for a few frames, then the RAM dump and the snapshot writer.
//
// Input: one options byte, then up to three parts separated by "|~|\n": the settings file, the pad script
// and the image (raw bytes, any length). With one separator the parts are the settings and the image;
// with none the whole rest is the image. The options byte: bit 0 --reset-vector, bits 1-2 the frames
// (1-4), bit 3 --trace, bit 4 --pc C000, bit 5 the presentation step (a toolkit that shows the display
// picture, as the window does) on, bit 6 --record-input, bit 7 --break C003.
//
// Checks (abort on failure): the program never ends on an output it could not write (the folder is its
// own), never runs past its frames (a cap of blocks stands guard), and a fatal end comes only through the
// toolkit's EndProgram (caught here, where the program itself exits).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/c_file.h"
#include "temp_dir.h"
#include "session/toolkit.h"
#include "automation/command_line.h"
#include "session/emu.h"
#include "automation/run_session.h"

namespace {

namespace fs = std::filesystem;

struct ProgramEnded {};

// The headless toolkit's answers without its printing and its exit: the fatal end unwinds to the target.
class FuzzToolkit : public lumbra::NullToolkit {
public:
    explicit FuzzToolkit(std::string rom, bool presents) : rom_(std::move(rom)), presents_(presents) {}
    void EndProgram() override { throw ProgramEnded{}; }
    std::optional<lumbra::FileChoice> AskOpenFileName(const std::string&) override {
        return lumbra::FileChoice{rom_, "rom.nes"};
    }
    bool ShowsDisplayPicture() const override { return presents_; }

private:
    std::string rom_;
    bool presents_;
};

// The run session with a guard: a frame is counted every 32 blocks, so far more blocks than the frames
// need mean the frame limit failed.
class GuardedSession : public lumbra::RunSession {
public:
    GuardedSession(const lumbra::RunOptions& o, long frames) : RunSession(o), maxBlocks_(frames * 32 + 64) {}
    void BlockDone(lumbra::Emu& emu, int scanLine) override {
        RunSession::BlockDone(emu, scanLine);
        if (++blocks_ > maxBlocks_) {
            std::fprintf(stderr, "fuzz_run: %ld blocks for a run of at most %ld\n", blocks_, maxBlocks_);
            std::abort();
        }
    }

private:
    long maxBlocks_;
    long blocks_ = 0;
};

void Put(const fs::path& path, std::string_view bytes) {
    lumbra::CFile f(path.c_str(), "wb");
    if (!f) std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) std::abort();
    if (!f.Close()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    constexpr std::string_view kSeparator = "|~|\n";
    std::string_view settings, script, image = rest;
    if (const size_t a = rest.find(kSeparator); a != std::string_view::npos) {
        settings = rest.substr(0, a);
        image = rest.substr(a + kSeparator.size());
        if (const size_t b = image.find(kSeparator); b != std::string_view::npos) {
            script = image.substr(0, b);
            image = image.substr(b + kSeparator.size());
        }
    }

    // A fresh folder for each input under $TMPDIR (default /tmp; a tmpfs there runs faster), removed when the
    // input is done: libFuzzer may end the process without running exit handlers, so nothing waits for the end.
    const lumbra::test::TempDir scratch("lumbra32-fuzz-run");
    const fs::path& folder = scratch.path();
    if (!settings.empty()) Put(folder / "lumbra32.ini", settings);
    const fs::path rom = folder / "rom.nes";
    Put(rom, image);

    lumbra::RunOptions o;
    o.headless = true;
    o.rom = rom.string();
    o.home = folder.string();
    o.frames = 1 + ((flags >> 1) & 3);
    o.resetVector = flags & 1;
    if (flags & 0x10) o.pc = 0xC000;
    if (flags & 0x08) o.trace = (folder / "trace.txt").string();
    if (flags & 0x40) o.recordInput = (folder / "input.txt").string();
    if (flags & 0x80) o.breaks = {0xC003};
    o.dumpRam = (folder / "ram.bin").string();
    o.snapshot = (folder / "shot.bmp").string();
    std::string error;
    if (!script.empty() && !lumbra::ParseInputScript(script, o.input, error)) o.input.clear();

    FuzzToolkit tk(o.rom, flags & 0x20);
    lumbra::Emu emu(tk, o.home);
    GuardedSession session(o, *o.frames);
    if (!session.Begin(emu)) std::abort();  // the trace file is in the run's own folder
    try {
        emu.Load();
        session.BeforeOpen(emu);
        emu.MenuOpen();
    } catch (const ProgramEnded&) {
        session.Stop();
        return 0;
    }
    if (!emu.cart().RomLoaded) {
        session.Stop();
        return 0;
    }
    if (session.Finish() != 0) std::abort();  // every output goes to the run's own folder
    return 0;
}
