#include "automation/test_protocols.h"

#include "automation/command_line.h"
#include "debug/watchpoints.h"
#include "session/emu.h"

namespace lumbra {

namespace {
bool SignaturePresent(const Machine& m) {
    return (m.CpuMem[0x6001] & 0xFF) == 0xDE && (m.CpuMem[0x6002] & 0xFF) == 0xB0 && (m.CpuMem[0x6003] & 0xFF) == 0x61;
}
}  // namespace

TestPorts::TestPorts(Emu& emu, std::optional<int32_t> exitOnWrite, std::optional<int32_t> printPort, bool testRom,
                     std::FILE* out)
    : emu_(emu), exitOnWrite_(exitOnWrite), printPort_(printPort), testRom_(testRom), out_(out) {}

void TestPorts::Write(Machine& m, int32_t address, Cell value, int32_t) {
    if (status_) return;
    // Mirrors count: a port in RAM or among the picture ports is seen at each of its addresses.
    const int32_t at = Watchpoints::Canonical(address);
    if (printPort_ && at == Watchpoints::Canonical(*printPort_)) std::fputc(value & 0xFF, out_);
    if (exitOnWrite_ && at == Watchpoints::Canonical(*exitOnWrite_)) {
        status_ = value & 0xFF;
        emu_.EndAfterAccess();
        return;
    }
    if (testRom_ && address >= 0x6000 && address <= 0x6003 && SignaturePresent(m)) {
        const int s = m.CpuMem[0x6000] & 0xFF;
        if (s < 0x80 || s == 0x81) {
            status_ = s;
            emu_.EndAfterAccess();
        }
    }
}

std::string TestRomText(const Machine& m) {
    std::string text;
    for (int a = 0x6004; a <= 0x7FFF; ++a) {
        const int c = m.CpuMem[a] & 0xFF;
        if (c == 0) break;
        text += static_cast<char>(c);
    }
    // Line breaks and tabs are kept; every other control byte is escaped.
    std::string shown;
    for (const char c : text) shown += (c == '\n' || c == '\t') ? std::string(1, c) : Printable(std::string_view(&c, 1));
    return shown;
}

std::optional<int> TestPorts::Finish(const Machine& m, long frames) {
    std::fflush(out_);
    if (!testRom_) return status_;
    if (SignaturePresent(m)) {
        std::string text = TestRomText(m);
        if (!text.empty() && text.back() != '\n') text += '\n';
        std::fputs(text.c_str(), out_);
        std::fflush(out_);
    }
    if (status_ && *status_ == 0x81) {
        std::fprintf(stderr, "lumbra32: the test asks for a reset (status $81), which this console cannot give\n");
        return kTestWantsReset;
    }
    if (status_) return status_;
    if (SignaturePresent(m)) {
        std::fprintf(stderr, "lumbra32: the test did not finish within %ld frames (status $%02X)\n", frames,
                     m.CpuMem[0x6000] & 0xFF);
    } else {
        std::fprintf(stderr, "lumbra32: the test did not finish within %ld frames (no signature DE B0 61 at $6001)\n",
                     frames);
    }
    std::fflush(stderr);
    return kTestTimedOut;
}

}  // namespace lumbra
