#include "automation/run_session.h"

#include "core/disassembler.h"
#include "core/file_io.h"
#include "session/emu.h"
#include "session/emu_state.h"
#include "session/pad_keys.h"
#include "video/png_file.h"

namespace lumbra {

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
    // A failed write sets the stream's error flag, which the close reports.
    const std::string line = TraceLine(m, m.TotalCycles + static_cast<uint64_t>(cyclesInCall));
    std::fputs(line.c_str(), out_);
    if (symbols_) {
        if (const std::string* name = symbols_->LabelAt(m.RegPC)) {
            std::fputs("  ", out_);
            std::fputs(name->c_str(), out_);
        }
    }
    std::fputc('\n', out_);
    return true;
}

// --- the session -----------------------------------------------------------------------------------------

namespace {

bool WriteRam(const Machine& m, const std::string& path) {
    std::string ram(0x800, '\0');
    for (int i = 0; i < 0x800; ++i) ram[static_cast<size_t>(i)] = static_cast<char>(m.CpuMem[i] & 0xFF);
    return ReplaceFile(path, ram, {.writeIntoSpecialFiles = true});
}

}  // namespace

void ReportCannotWrite(const std::string& path) {
    std::fprintf(stderr, "lumbra32: cannot write %s\n", Printable(path).c_str());
    std::fflush(stderr);
}

RunSession::RunSession(const RunOptions& options) : MeasuredRun(options.frames), o_(options) {}

RunSession::~RunSession() { Stop(); }

bool RunSession::Begin(Emu& emu) {
    emu_ = &emu;
    emu.SetObserver(this);
    for (const std::string& w : o_.symbolWarnings) std::fprintf(stderr, "%s\n", w.c_str());
    std::fflush(stderr);
    if (o_.resetVector) emu.machine().ResetUsesVector = true;
    if (o_.prgRam) emu.machine().PrgRam = true;
    for (const uint16_t address : o_.breaks) emu.breakpoints().Add(address);
    for (const Watch& w : o_.watches) emu.watchpoints().Add(w);
    // The names the command line loaded (its warnings printed above) stay those of its cartridge.
    emu.SetSymbols(o_.symbols, o_.rom, o_.symbolFiles);
    if (o_.exitOnWrite || o_.printPort || o_.testRom) {
        ports_ = std::make_unique<TestPorts>(emu, o_.exitOnWrite, o_.printPort, o_.testRom);
        emu.dataHooks().Add(ports_.get());
    }
    if (!o_.compareTrace.empty()) {
        // The command line found it readable; one that has gone since reads as an empty golden trace.
        traceComparer_ = std::make_unique<TraceComparer>(OpenRegularFile(o_.compareTrace));
    }
    if (!o_.expectFrameHashes.empty()) {
        hashComparer_ = std::make_unique<FrameHashComparer>(OpenRegularFile(o_.expectFrameHashes));
    }
    if (!o_.recordInput.empty()) recorder_ = std::make_unique<InputRecorder>();
    return true;
}

bool RunSession::OpenOutputs(Emu& emu) {
    if (!o_.frameHashes.empty()) {
        hashFile_ = OpenForWriting(o_.frameHashes);
        if (!hashFile_) {
            ReportCannotWrite(o_.frameHashes);
            return false;
        }
    }
    if (!o_.trace.empty()) {
        traceFile_ = OpenForWriting(o_.trace);
        if (!traceFile_) {
            ReportCannotWrite(o_.trace);
            return false;
        }
        traceWriter_ = std::make_unique<TraceWriter>(traceFile_.get(), o_.traceSymbols ? o_.symbols.get() : nullptr);
        hooks_.Add(traceWriter_.get());
    }
    if (traceComparer_) hooks_.Add(traceComparer_.get());
    if (!hooks_.empty()) emu.SetTrace(&hooks_);
    if (recorder_) {
        CFile out = OpenForWriting(o_.recordInput);
        if (!out) {
            ReportCannotWrite(o_.recordInput);
            return false;
        }
        recorder_->Attach(std::move(out));
    }
    return true;
}

void RunSession::BeforeOpen(Emu& emu) {
    ApplyInput(emu);
    if (recorder_) emu.StartRecording(recorder_.get());
}

bool RunSession::StopAtBreak(Emu& emu) {
    if (!o_.headless && !o_.Measured()) return false;
    const auto& hit = emu.lastWatchHit();
    if (hit) {
        breakText_ = DescribeHit(*hit, emu.watchpoints().list(), o_.symbols.get()) + " after " +
                     std::to_string(emu.framesCounted()) + " frames";
        return true;
    }
    // The PC breakpoint's line stays as it always was (scripts read it): no name.
    char text[64];
    std::snprintf(text, sizeof text, "break at $%04X after %ld frames", emu.machine().RegPC & 0xFFFF,
                  emu.framesCounted());
    breakText_ = text;
    return true;
}

void RunSession::Opened(Emu& emu) {
    if (o_.loadState.empty() || stateTried_ || !emu.cart().RomLoaded) return;
    stateTried_ = true;
    const auto bytes = ReadWholeFile(o_.loadState);
    std::vector<uint8_t> raw;
    LoadResult r;
    std::string refusal;
    if (!bytes) {
        refusal = "cannot read " + o_.loadState;
    } else if (r = CheckStateFile(emu, *bytes, raw); !r || !(r = emu.LoadSessionState(raw))) {
        refusal = RefusalText(o_.loadState, r, emu.romTitle());
    }
    if (refusal.empty()) return;
    stateRefused_ = true;
    // In the window a box says it (the program then ends with status 1, as for an output that cannot be
    // written); without one, or in a measured run, one line on stderr.
    if (!o_.headless && !o_.Measured()) {
        emu.toolkit().MessageBox(refusal, kAppTitle, Icon::Exclamation);
    } else {
        std::fprintf(stderr, "lumbra32: %s\n", Printable(refusal).c_str());
        std::fflush(stderr);
    }
}

void RunSession::FrameDrawn(Emu& emu) {
    if (!hashFile_ && !hashComparer_) return;
    const PicturePlace& p = emu.picturePlace();
    const uint64_t hash = PictureHash(emu.screens().Pant[0], p.width, p.height);
    // Numbered as --frames counts: the first frame is 1.
    const long frame = emu.framesCounted();
    if (hashFile_) {
        std::fputs(FrameHashLine(frame, hash).c_str(), hashFile_.get());
        std::fputc('\n', hashFile_.get());
    }
    if (hashComparer_ && !hashComparer_->Check(frame, hash)) emu.flags().Paused = true;
}

void RunSession::Started(Emu& emu) {
    started_ = true;
    if (stateRefused_ || !OpenOutputs(emu)) {
        outputFailed_ = true;
        emu.SetTrace(&endAtOnce_);
        return;
    }
    if (o_.pc) SetPC(emu.machine(), *o_.pc);
}

void RunSession::ApplyInput(Emu& emu) {
    while (nextStep_ < o_.input.size() && o_.input[nextStep_].frame <= frames()) {
        // The script's buttons are held as the script says, beside whatever the keyboard holds.
        emu.SetScriptPad(o_.input[nextStep_++].pad);
    }
}

bool RunSession::Stop() {
    bool ok = true;
    if (emu_) {
        emu_->SetTrace(nullptr);
        emu_->SetObserver(nullptr);
        if (recorder_ && emu_->recorder() == recorder_.get()) emu_->StopRecording();
        // A recording whose run never started (the cartridge was refused) has no file and writes none.
        if (recorder_ && started_ && !outputFailed_ && !recorder_->Finish(emu_->framesCounted())) {
            ReportCannotWrite(o_.recordInput);
            ok = false;
        }
    }
    recorder_.reset();
    traceWriter_.reset();
    if (emu_ && ports_) emu_->dataHooks().Remove(ports_.get());
    if (hashFile_) {
        const bool failed = std::ferror(hashFile_.get()) != 0;
        if (!hashFile_.Close() || failed) {
            ReportCannotWrite(o_.frameHashes);
            ok = false;
        }
    }
    if (!traceFile_) return ok;
    const bool failed = std::ferror(traceFile_.get()) != 0;
    const bool closed = traceFile_.Close() && !failed;
    if (!closed) ReportCannotWrite(o_.trace);
    return ok && closed;
}

int RunSession::Finish() {
    int status = Stop() ? 0 : 1;
    if (!emu_) return status;
    if (outputFailed_) return 1;
    Emu& emu = *emu_;
    if (!o_.dumpRam.empty() && !WriteRam(emu.machine(), o_.dumpRam)) {
        ReportCannotWrite(o_.dumpRam);
        status = 1;
    }
    if (!o_.snapshot.empty()) {
        const PicturePlace& p = emu.picturePlace();
        if (!WritePicture(emu.screens().Pant[0], p.width, p.height, o_.snapshot)) {
            ReportCannotWrite(o_.snapshot);
            status = 1;
        }
    }
    if (!o_.saveState.empty() && !ReplaceFile(o_.saveState, SaveStateFile(emu), {.writeIntoSpecialFiles = true})) {
        ReportCannotWrite(o_.saveState);
        status = 1;
    }
    if (breakText_) {
        std::printf("%s\n", breakText_->c_str());
        std::fflush(stdout);
    }
    if (o_.bench) PrintBench(emu);
    // 0: no test program reported, or it passed.
    const int reported = ports_ ? ports_->Finish(emu.machine(), emu.framesCounted()).value_or(0) : 0;

    // The expectations, in this order; each that fails says how in one line.
    std::vector<std::string> failed;
    if (!o_.expectSnapshot.empty()) {
        const PicturePlace& p = emu.picturePlace();
        if (auto d = CompareSnapshot(emu.screens().Pant[0], p.width, p.height, o_.expectedPicture)) failed.push_back(*d);
    }
    if (auto d = CompareRam(emu.machine(), o_.expectRam)) failed.push_back(*d);
    if (traceComparer_) {
        if (auto d = traceComparer_->Result()) failed.push_back(*d);
    }
    if (hashComparer_) {
        if (auto d = hashComparer_->Result(emu.framesCounted())) failed.push_back(*d);
    }
    for (const std::string& line : failed) std::fprintf(stderr, "lumbra32: %s\n", line.c_str());
    std::fflush(stderr);
    if (!failed.empty()) status = 1;
    // What a test program reported is the status, unless it passed and something else failed.
    if (reported != 0) return reported;
    return status;
}

}  // namespace lumbra
