// The headless program and its command line.
#include "frontend/headless.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/disassembler.h"
#include "frontend/emu.h"
#include "frontend/measured_run.h"
#include "video/bmp_writer.h"

namespace lumbra {

const char* UsageText() {
    return "usage: lumbra32 [--home DIR] [--frames N] [--bench] [ROM]\n"
           "       lumbra32 --headless ROM [options]\n"
           "\n"
           "Options of --headless:\n"
           "  --home DIR       folder of the settings file lumbra32.ini and of snapshots (default: the program's)\n"
           "  --frames N       stop after N frames (drawn or skipped)\n"
           "  --reset-vector   start the cartridge at its reset vector for this run\n"
           "  --pc HEX         set the program counter before the run starts\n"
           "  --input SCRIPT   pad script FRAME:KEYS,... with keys Z X A S U D L R, or - for none\n"
           "  --trace FILE     write one line per executed instruction\n"
           "  --dump-ram FILE  after the run, write RAM $0000-$07FF (2048 bytes)\n"
           "  --snapshot FILE  after the run, write the drawing picture as a BMP file\n"
           "  --bench          after the run, print frames, seconds, fps, instructions and mips\n"
           "\n"
           "Exit status: 0 done, 1 an output file could not be written, 2 the cartridge could not be opened,\n"
           "3 the emulation ended on a fatal message, 64 bad usage.\n";
}

// --- toolkit -------------------------------------------------------------------------------------------

void HeadlessToolkit::MessageBox(const std::string& text, const std::string& title, Icon) {
    std::fprintf(stderr, "%s: %s\n", (title.empty() ? kAppTitle : title.c_str()), text.c_str());
    std::fflush(stderr);
}

void HeadlessToolkit::EndProgram() {
    if (beforeExit) beforeExit(beforeExitArg);
    std::fflush(nullptr);
    std::_Exit(3);
}

std::optional<FileChoice> HeadlessToolkit::AskOpenFileName(const std::string&) {
    FileChoice c;
    c.fileName = rom_;
    c.fileTitle = std::filesystem::path(rom_).filename().string();
    return c;
}

// --- trace -----------------------------------------------------------------------------------------------

std::string TraceLine(const Machine& m, uint64_t cycles) {
    // The disassembler's layout: address in columns 1-4, bytes in 6-13, mnemonic from 17, operand from 21.
    const std::string d = DisassembleAt(m, m.RegPC);
    std::string code = d.size() > 16 ? d.substr(16) : std::string();
    while (!code.empty() && code.back() == ' ') code.pop_back();
    char line[160];
    std::snprintf(line, sizeof line, "%.4s  %-8.8s  %-12s   A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%llu",
                  d.c_str(), d.size() > 5 ? d.c_str() + 5 : "", code.c_str(), m.RegA & 0xFF, m.RegX & 0xFF,
                  m.RegY & 0xFF, StatusByte(m), m.RegSP & 0xFF, static_cast<unsigned long long>(cycles));
    return line;
}

bool TraceWriter::BeforeInstruction(const Machine& m, int cyclesInCall) {
    const std::string line = TraceLine(m, m.TotalCycles + static_cast<uint64_t>(cyclesInCall));
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    return true;
}

// --- command line ----------------------------------------------------------------------------------------

namespace {

bool ParseLong(const std::string& s, long& out, int base = 10) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
    out = v;
    return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<InputStep>& out, std::string& error) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t colon = item.find(':');
        long frame = 0;
        if (colon == std::string::npos || !ParseLong(item.substr(0, colon), frame)) {
            error = "bad --input item \"" + item + "\" (expected FRAME:KEYS)";
            return false;
        }
        const std::string keys = item.substr(colon + 1);
        InputStep step{frame, 0};
        if (keys != "-") {
            if (keys.empty()) {
                error = "bad --input item \"" + item + "\" (no keys; use - for none)";
                return false;
            }
            for (char c : keys) {
                const PadKey* key = PadKeyForLetter(c);
                if (!key) {
                    error = std::string("bad key '") + c + "' in --input (use Z X A S U D L R or -)";
                    return false;
                }
                step.pad = static_cast<uint8_t>(step.pad | (1 << key->bit));
            }
        }
        if (!out.empty() && frame < out.back().frame) {
            error = "--input items must be in ascending frame order";
            return false;
        }
        out.push_back(step);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--home") {
            if (!value(o.home)) return false;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return false;
            if (!ParseLong(v, n)) {
                error = "bad --frames value \"" + v + "\" (a whole number)";
                return false;
            }
            o.frames = n;
        } else if (a == "--reset-vector") {
            o.resetVector = true;
        } else if (a == "--pc") {
            long n = 0;
            if (!value(v)) return false;
            if (!ParseLong(v, n, 16) || n > 0xFFFF) {
                error = "bad --pc value \"" + v + "\" (hexadecimal 0-FFFF)";
                return false;
            }
            o.pc = static_cast<int32_t>(n);
        } else if (a == "--input") {
            if (!value(o.input)) return false;
            std::vector<InputStep> steps;
            if (!ParseInputScript(o.input, steps, error)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace)) return false;
        } else if (a == "--dump-ram") {
            if (!value(o.dumpRam)) return false;
        } else if (a == "--snapshot") {
            if (!value(o.snapshot)) return false;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (o.rom.empty()) {
            o.rom = a;
        } else {
            error = "more than one ROM given (" + o.rom + ", " + a + ")";
            return false;
        }
    }
    if (o.rom.empty()) {
        error = "--headless needs a ROM";
        return false;
    }
    return true;
}

// --- the run ---------------------------------------------------------------------------------------------

namespace {

// Applies the pad script, and sets the program counter given with --pc at the start of the run.
class HeadlessRun : public MeasuredRun {
public:
    HeadlessRun(const HeadlessOptions& o, std::vector<InputStep> steps)
        : MeasuredRun(o.frames), o_(o), steps_(std::move(steps)) {}

    void ApplyInput(Emu& emu) {
        while (next_ < steps_.size() && steps_[next_].frame <= frames()) {
            const uint8_t want = steps_[next_++].pad;
            // Through the same handlers as the keyboard, one key per changed button.
            const uint8_t have = emu.machine().PadState;
            for (const PadKey& key : KeyMap) {
                const int mask = 1 << key.bit;
                if ((want & mask) && !(have & mask)) emu.KeyDown(key.keyCode, false, false, false);
                if (!(want & mask) && (have & mask)) emu.KeyUp(key.keyCode, false, false, false);
            }
        }
    }

protected:
    void Started(Emu& emu) override {
        if (o_.pc) SetPC(emu.machine(), *o_.pc);
    }
    void Counted(Emu& emu) override { ApplyInput(emu); }

private:
    const HeadlessOptions& o_;
    std::vector<InputStep> steps_;
    size_t next_ = 0;
};

bool WriteRam(const Machine& m, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    unsigned char ram[0x800];
    for (int i = 0; i < 0x800; ++i) ram[i] = static_cast<unsigned char>(m.CpuMem[i] & 0xFF);
    const bool ok = std::fwrite(ram, 1, sizeof ram, f) == sizeof ram;
    return std::fclose(f) == 0 && ok;
}

void FlushTrace(void* file) {
    if (file) std::fflush(static_cast<std::FILE*>(file));
}

}  // namespace

int RunHeadless(const HeadlessOptions& o) {
    std::vector<InputStep> steps;
    std::string error;
    if (!ParseInputScript(o.input.empty() ? "0:-" : o.input, steps, error)) {
        std::fprintf(stderr, "lumbra32: %s\n", error.c_str());
        return 64;
    }

    HeadlessToolkit tk(o.rom);
    Emu emu(tk, o.home.empty() ? ExecutableFolder() : o.home);
    HeadlessRun run(o, std::move(steps));
    emu.SetObserver(&run);
    if (o.resetVector) emu.machine().ResetUsesVector = true;

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> traceFile(nullptr, &std::fclose);
    std::unique_ptr<TraceWriter> traceWriter;
    if (!o.trace.empty()) {
        traceFile.reset(std::fopen(o.trace.c_str(), "w"));
        if (!traceFile) {
            std::fprintf(stderr, "lumbra32: cannot write %s\n", o.trace.c_str());
            return 1;
        }
        traceWriter = std::make_unique<TraceWriter>(traceFile.get());
        emu.SetTrace(traceWriter.get());
        tk.beforeExit = &FlushTrace;
        tk.beforeExitArg = traceFile.get();
    }

    emu.Load();
    run.ApplyInput(emu);
    emu.MenuOpen();
    if (!emu.cart().RomLoaded) return 2;

    int status = 0;
    if (!o.dumpRam.empty() && !WriteRam(emu.machine(), o.dumpRam)) {
        std::fprintf(stderr, "lumbra32: cannot write %s\n", o.dumpRam.c_str());
        status = 1;
    }
    if (!o.snapshot.empty()) {
        const PicturePlace& p = emu.picturePlace();
        if (!WriteBmp(emu.screens().Pant[0], p.width, p.height, o.snapshot.c_str())) {
            std::fprintf(stderr, "lumbra32: cannot write %s\n", o.snapshot.c_str());
            status = 1;
        }
    }
    if (o.bench) run.PrintBench(emu);
    return status;
}

}  // namespace lumbra
