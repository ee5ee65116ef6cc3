// Published single-instruction vectors for the NMOS 6502, run one instruction at a time on the flat 64 KiB
// memory (ExecuteCpuFlat, budget 0). Only registers and memory are compared; the chip's bus-cycle lists are
// not, because the interpreter counts cycles per instruction from the opcode table, not per bus access.
//
// The emulated CPU differs from the chip in a few places; exactly these are skipped or adjusted:
//  - ADC, SBC and TSB with D set end the program with a message (skipped here, tested in cpu_test.cpp);
//  - pointer high bytes are read at p + 1 with no wrap: ($FF),Y, ($nn,X) with (nn + X) AND $FF = $FF and
//    JMP ($xxFF) are skipped;
//  - JSR reads both operand bytes before it pushes: the case whose push overwrites its operand is skipped;
//  - PHP pushes bit 5 clear, bit 4 = FlagB and bit 2 forced on; BRK pushes bit 5 clear and bit 4 set:
//    the expected stack byte is adjusted;
//  - BRK pushes the address of its opcode plus 1 (it has no operand byte), the chip plus 2: the expected
//    return address on the stack is adjusted;
//  - RegPC is never cut to 16 bits: an instruction whose bytes reach $FFFF (the next fetch is at $10000,
//    the always-zero cell, not at $0000) and a taken branch whose target lies outside $0000-$FFFF are
//    skipped (both decided from the initial state);
//  - p is compared with bits 4 and 5 masked (FlagB is a stored flag here; bit 5 does not exist).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/cpu6502.h"
#include "fixtures.h"
#include "fresh_machine.h"

namespace lumbra {
namespace {

struct CpuState {
    uint16_t pc = 0;
    uint8_t s = 0, a = 0, x = 0, y = 0, p = 0;
    std::vector<std::pair<uint16_t, uint8_t>> mem;
};

struct VectorCase {
    std::string name;
    CpuState initial, final;
};

// Reads one file of the binary format (big-endian; name, initial, final, cycles per case). Returns false on a
// truncated file.
class Reader {
public:
    explicit Reader(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}
    bool done() const { return i_ >= b_.size(); }
    bool Case(VectorCase& c) {
        if (!Need(10)) return false;
        c.name.assign(reinterpret_cast<const char*>(&b_[i_]), 10);
        c.name.resize(c.name.find('\0') == std::string::npos ? 10 : c.name.find('\0'));
        i_ += 10;
        if (!State(c.initial) || !State(c.final) || !Need(1)) return false;
        const size_t cycles = b_[i_++];
        if (!Need(cycles * 4)) return false;
        i_ += cycles * 4;
        return true;
    }

private:
    bool Need(size_t n) const { return i_ + n <= b_.size(); }
    bool State(CpuState& st) {
        if (!Need(8)) return false;
        st.pc = static_cast<uint16_t>(b_[i_] << 8 | b_[i_ + 1]);
        st.s = b_[i_ + 2];
        st.a = b_[i_ + 3];
        st.x = b_[i_ + 4];
        st.y = b_[i_ + 5];
        st.p = b_[i_ + 6];
        const size_t n = b_[i_ + 7];
        i_ += 8;
        if (!Need(n * 3)) return false;
        st.mem.clear();
        for (size_t k = 0; k < n; ++k, i_ += 3)
            st.mem.emplace_back(static_cast<uint16_t>(b_[i_] << 8 | b_[i_ + 1]), b_[i_ + 2]);
        return true;
    }
    std::vector<uint8_t> b_;
    size_t i_ = 0;
};

uint8_t ByteAt(const CpuState& st, uint16_t address) {
    for (const auto& [a, v] : st.mem)
        if (a == address) return v;
    return 0;
}

bool IsDecimalSensitive(int op) {
    switch (op) {
        case 0x61: case 0x65: case 0x69: case 0x6D: case 0x71: case 0x75: case 0x79: case 0x7D:  // ADC
        case 0xE1: case 0xE5: case 0xE9: case 0xED: case 0xF1: case 0xF5: case 0xF9: case 0xFD:  // SBC
        case 0x04: case 0x0C:                                                                    // TSB
            return true;
        default:
            return false;
    }
}

enum class Skip { No, Decimal, PointerWrap, JsrOverwrite, PcRange, kCount };
constexpr const char* kSkipNames[] = {"", "decimal", "pointer wrap", "JSR overwrite", "PC range"};

int Length(int mode) {
    switch (mode) {
        case Implied: case NotEmulated: return 1;
        case AbsoluteX: case AbsoluteY: case Absolute: case Indirect: return 3;
        default: return 2;
    }
}

// Whether the branch opcode op would be taken with the flags of p.
bool BranchTaken(int op, uint8_t p) {
    const int flag = std::array{0x80, 0x40, 0x01, 0x02}[op >> 6];  // N, V, C, Z by the top two bits
    return ((p & flag) != 0) == ((op & 0x20) != 0);
}

// The listed differences that make a case incomparable, decided from the initial state only.
Skip Skipped(int op, const CpuState& in) {
    const uint8_t b1 = ByteAt(in, static_cast<uint16_t>(in.pc + 1));
    const int mode = OpcodeTable()[op].Mode;
    if (IsDecimalSensitive(op) && (in.p & 0x08)) return Skip::Decimal;
    if (mode == IndirectIndexed && b1 == 0xFF) return Skip::PointerWrap;                      // ($FF),Y
    if (mode == IndexedIndirect && ((b1 + in.x) & 0xFF) == 0xFF) return Skip::PointerWrap;  // ($nn,X) at $FF
    if (mode == Indirect && b1 == 0xFF) return Skip::PointerWrap;                           // JMP ($xxFF)
    if (op == 0x20) {
        // JSR whose pushes land on its own operand bytes.
        const int hi = 0x100 + in.s, lo = 0x100 + ((in.s - 1) & 0xFF);
        for (int k = 1; k <= 2; ++k) {
            const int operand = (in.pc + k) & 0xFFFF;
            if (operand == hi || operand == lo) return Skip::JsrOverwrite;
        }
    }
    if (in.pc + Length(mode) > 0xFFFF) return Skip::PcRange;
    if (mode == Relative && (op & 0x1F) == 0x10 && BranchTaken(op, in.p)) {
        const int target = in.pc + 2 + static_cast<int8_t>(b1);
        if (target < 0 || target > 0xFFFF) return Skip::PcRange;
    }
    return Skip::No;
}

// The listed differences that only change what lands on the stack: returns the adjusted final memory.
std::vector<std::pair<uint16_t, uint8_t>> ExpectedMemory(int op, const CpuState& in, const CpuState& out) {
    auto mem = out.mem;
    auto set = [&](int address, uint8_t value) {
        for (auto& [a, v] : mem)
            if (a == address) v = value;
    };
    if (op == 0x08) {
        // PHP: bit 5 clear, bit 4 = FlagB (from the initial p), bit 2 always set.
        set(0x100 + in.s, static_cast<uint8_t>((in.p & 0xCF) | 0x04 | (in.p & 0x10)));
    } else if (op == 0x00) {
        // BRK: return address = opcode + 1; status with bit 5 clear and bit 4 set.
        const int ret = in.pc + 1;
        set(0x100 + in.s, static_cast<uint8_t>(ret >> 8));
        set(0x100 + ((in.s - 1) & 0xFF), static_cast<uint8_t>(ret & 0xFF));
        set(0x100 + ((in.s - 2) & 0xFF), static_cast<uint8_t>((in.p & 0xCF) | 0x10));
    }
    return mem;
}

struct OpcodeTally {
    int run = 0, skipped = 0, failed = 0;
    std::string firstFailure;
};

class CpuVectors : public ::testing::Test {
protected:
    void SetUp() override {
        // TestDataDir() honours LUMBRA_TESTDATA; the default folder is compiled into this test program.
        std::string root = test::TestDataDir();
#ifdef LUMBRA_TESTDATA_DEFAULT
        if (root.empty() && std::filesystem::is_directory(LUMBRA_TESTDATA_DEFAULT)) root = LUMBRA_TESTDATA_DEFAULT;
#endif
        dir_ = root.empty() ? std::filesystem::path{} : std::filesystem::path(root) / "cpu-vectors";
        if (root.empty() || !std::filesystem::is_directory(dir_))
            GTEST_SKIP() << "CPU test vectors not found (set LUMBRA_TESTDATA to the folder holding cpu-vectors/)";
        m_ = test::MakeMachine();
    }

    // Runs one case; returns an empty string when registers and memory match, else what differed.
    std::string RunCase(int op, const VectorCase& c) {
        Machine& m = *m_;
        for (const auto& [a, v] : c.initial.mem) m.CpuMem[a] = v;
        m.RegPC = c.initial.pc;
        m.RegSP = c.initial.s;
        m.RegA = c.initial.a;
        m.RegX = c.initial.x;
        m.RegY = c.initial.y;
        SetStatusByte(m, c.initial.p);
        std::string diff;
        if (const CpuRun run = ExecuteCpuFlat(m, 0); IsFault(run.stop)) {
            diff = "stopped: " + FaultMessage(m, run.stop).text;
        }
        std::ostringstream os;
        os << std::hex;
        auto reg = [&](const char* name, int ours, int theirs) {
            if (ours != theirs) os << name << " " << ours << "!=" << theirs << " ";
        };
        reg("pc", m.RegPC, c.final.pc);
        reg("s", m.RegSP, c.final.s);
        reg("a", m.RegA, c.final.a);
        reg("x", m.RegX, c.final.x);
        reg("y", m.RegY, c.final.y);
        reg("p", StatusByte(m) & 0xCF, c.final.p & 0xCF);
        for (const auto& [a, v] : ExpectedMemory(op, c.initial, c.final))
            if (m.CpuMem[a] != v) os << "[" << a << "] " << m.CpuMem[a] << "!=" << int{v} << " ";
        diff += os.str();
        // Clear what the case touched, so that the next one starts from zeros again.
        for (const auto& [a, v] : c.initial.mem) m.CpuMem[a] = 0;
        for (const auto& [a, v] : c.final.mem) m.CpuMem[a] = 0;
        return diff;
    }

    // A write the vectors did not list would survive the clearing above: look for one.
    bool MemoryIsClear() const {
        for (int a = 0; a < kCpuMemStorage; ++a)
            if (m_->CpuMem[a] != 0) return false;
        return true;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Machine> m_;
};

TEST_F(CpuVectors, EveryComparableCaseMatches) {
    std::array<OpcodeTally, 256> tally{};
    std::array<int, static_cast<int>(Skip::kCount)> skipsByReason{};
    std::array<bool, 256> present{};
    int files = 0;
    for (int op = 0; op < 256; ++op) {
        char name[8];
        std::snprintf(name, sizeof name, "%02x.bin", op);
        const auto path = dir_ / name;
        if (!std::filesystem::exists(path)) continue;
        std::ifstream in(path, std::ios::binary);
        Reader reader{std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
        present[op] = true;
        ++files;
        OpcodeTally& t = tally[op];
        VectorCase c;
        while (!reader.done()) {
            ASSERT_TRUE(reader.Case(c)) << name << " is truncated";
            if (const Skip why = Skipped(op, c.initial); why != Skip::No) {
                ++t.skipped;
                ++skipsByReason[static_cast<int>(why)];
                continue;
            }
            ++t.run;
            const std::string diff = RunCase(op, c);
            if (!diff.empty()) {
                if (t.failed++ == 0) t.firstFailure = c.name + ": " + diff;
            }
        }
        if (!MemoryIsClear()) {
            ++t.failed;
            if (t.firstFailure.empty()) t.firstFailure = "a write outside the listed cells";
            m_->CpuMem.fill(0);
        }
    }
    ASSERT_GT(files, 0) << "no vector files in " << dir_;

    // Compact report: opcode run/skipped/failed, six to a line.
    std::ostringstream table;
    int col = 0, totalRun = 0, totalSkipped = 0, totalFailed = 0;
    for (int op = 0; op < 256; ++op) {
        if (!present[op]) continue;
        const OpcodeTally& t = tally[op];
        char cell[40];
        std::snprintf(cell, sizeof cell, "%02X %4d/%3d/%d   ", op, t.run, t.skipped, t.failed);
        table << cell << (++col % 6 == 0 ? "\n" : "");
        totalRun += t.run;
        totalSkipped += t.skipped;
        totalFailed += t.failed;
    }
    std::printf("opcode run/skipped/failed\n%s\n%d files: %d run, %d skipped, %d failed\nskipped:",
                table.str().c_str(), files, totalRun, totalSkipped, totalFailed);
    for (int k = 1; k < static_cast<int>(Skip::kCount); ++k) std::printf(" %s %d", kSkipNames[k], skipsByReason[k]);
    std::printf("\n");
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(tally[op].failed, 0) << "opcode " << std::hex << op << ", first: " << tally[op].firstFailure;
}

}  // namespace
}  // namespace lumbra
