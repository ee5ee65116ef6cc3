// Interpreter throughput on two fixed 6502 workloads, run through ExecuteCpu with the console's bus in blocks
// of 8 x 115 cycles plus the previous block's overshoot, as the run loop calls it. Reported: emulated
// instructions per second.
//   Crc32Blocks      a bit-at-a-time CRC-32 over a 256-byte buffer in RAM, repeated forever (CPU-bound code)
//   WaitLoopBlocks   CMP zp / BEQ back to it, the loop games spin in while they wait for vertical blank,
//                    advanced in one step; WaitLoopBlocks/each runs every instruction (IdleSkip off)
//   Placement/...    both workloads, every instruction run, with the Machine placed at eight offsets from a
//                    4 KiB boundary (0 to 4096 bytes): the speed must not depend on where it lies in memory
//
//   bench_cpu                                   the timed runs
//   bench_cpu --benchmark_filter=fixed          a fixed 20,000 blocks of the CRC-32, for counting host
//                                               instructions with valgrind --tool=callgrind: ExecuteCpu's
//                                               inclusive Ir divided by the "all" counter (instructions it
//                                               emulated)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/cpu6502.h"

namespace lumbra {
namespace {

// The workload never reaches an instruction that cannot run; if it does, the benchmark is wrong and says so.
void CheckNoFault(const Machine& m, const CpuRun& run) {
    if (!IsFault(run.stop)) return;
    std::fprintf(stderr, "%s\n", FaultMessage(m, run.stop).text.c_str());
    std::abort();
}

constexpr int kOrigin = 0x0300;
constexpr int kBuffer = 0x0200;
constexpr int kPassDone = 0x033D;  // the INC $08 after a whole pass; CRC register complete in $00-$03

// CRC-32 (reflected, polynomial $EDB88320); the register is $00 (low) .. $03 (high), $08 counts passes.
// clang-format off
constexpr uint8_t kProgram[] = {
    0xA0, 0x00,        // 0300  LDY #$00         start of a pass
    0xA9, 0xFF,        // 0302  LDA #$FF         crc := $FFFFFFFF
    0x85, 0x00,        // 0304  STA $00
    0x85, 0x01,        // 0306  STA $01
    0x85, 0x02,        // 0308  STA $02
    0x85, 0x03,        // 030A  STA $03
    0xB9, 0x00, 0x02,  // 030C  LDA $0200,Y      next byte
    0x45, 0x00,        // 030F  EOR $00          crc := crc XOR byte
    0x85, 0x00,        // 0311  STA $00
    0xA2, 0x08,        // 0313  LDX #$08         eight bits
    0x46, 0x03,        // 0315  LSR $03          crc := crc >> 1, carry := bit shifted out
    0x66, 0x02,        // 0317  ROR $02
    0x66, 0x01,        // 0319  ROR $01
    0x66, 0x00,        // 031B  ROR $00
    0x90, 0x18,        // 031D  BCC $0337
    0xA5, 0x03,        // 031F  LDA $03          crc := crc XOR $EDB88320
    0x49, 0xED,        // 0321  EOR #$ED
    0x85, 0x03,        // 0323  STA $03
    0xA5, 0x02,        // 0325  LDA $02
    0x49, 0xB8,        // 0327  EOR #$B8
    0x85, 0x02,        // 0329  STA $02
    0xA5, 0x01,        // 032B  LDA $01
    0x49, 0x83,        // 032D  EOR #$83
    0x85, 0x01,        // 032F  STA $01
    0xA5, 0x00,        // 0331  LDA $00
    0x49, 0x20,        // 0333  EOR #$20
    0x85, 0x00,        // 0335  STA $00
    0xCA,              // 0337  DEX
    0xD0, 0xDB,        // 0338  BNE $0315
    0xC8,              // 033A  INY
    0xD0, 0xCF,        // 033B  BNE $030C
    0xE6, 0x08,        // 033D  INC $08          one more pass
    0x4C, 0x00, 0x03,  // 033F  JMP $0300
};
// clang-format on

// Waits for $10 to change, as a game waits for its vertical-blank handler; nothing here ever changes it.
// clang-format off
constexpr uint8_t kWaitProgram[] = {
    0xA5, 0x10,        // 0300  LDA $10
    0xC5, 0x10,        // 0302  CMP $10
    0xF0, 0xFC,        // 0304  BEQ $0302
    0x4C, 0x00, 0x03,  // 0306  JMP $0300
};
// clang-format on

uint8_t BufferByte(int i) { return static_cast<uint8_t>(i * 167 + 13); }

uint32_t HostCrc32() {
    uint32_t crc = 0xFFFFFFFF;
    for (int i = 0; i < 256; ++i) {
        crc ^= BufferByte(i);
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

enum class Program { Crc32, WaitLoop };

// A Machine constructed at a chosen offset from a 4 KiB boundary.
class PlacedMachine {
public:
    explicit PlacedMachine(size_t offset)
        : storage_(new std::byte[sizeof(Machine) + offset + 2 * kPage]) {
        const auto start = reinterpret_cast<uintptr_t>(storage_.get());
        const uintptr_t aligned = (start + kPage - 1) & ~static_cast<uintptr_t>(kPage - 1);
        m_ = new (reinterpret_cast<void*>(aligned + offset)) Machine{};
    }
    ~PlacedMachine() { m_->~Machine(); }
    PlacedMachine(const PlacedMachine&) = delete;
    PlacedMachine& operator=(const PlacedMachine&) = delete;
    Machine& get() { return *m_; }

private:
    static constexpr size_t kPage = 4096;
    std::unique_ptr<std::byte[]> storage_;
    Machine* m_;
};

struct Workload {
    PlacedMachine placed;
    Machine* m = &placed.get();
    Program program;

    explicit Workload(Program p = Program::Crc32, size_t offset = 0) : placed(offset), program(p) {
        if (p == Program::Crc32) {
            for (size_t i = 0; i < sizeof kProgram; ++i) m->CpuMem[kOrigin + i] = kProgram[i];
            for (int i = 0; i < 256; ++i) m->CpuMem[kBuffer + i] = BufferByte(i);
        } else {
            for (size_t i = 0; i < sizeof kWaitProgram; ++i) m->CpuMem[kOrigin + i] = kWaitProgram[i];
        }
        m->RegPC = kOrigin;
        m->RegSP = 0xFF;
    }

    // Runs one pass instruction by instruction and checks the emulated CRC against the host's.
    bool Verify() {
        if (program == Program::WaitLoop) return true;
        for (int steps = 0; steps < 1'000'000; ++steps) {
            CheckNoFault(*m, ExecuteCpu(*m, 1));
            if (m->RegPC == kPassDone) {
                const uint32_t crc = static_cast<uint32_t>(m->CpuMem[0]) | m->CpuMem[1] << 8 |
                                     m->CpuMem[2] << 16 | static_cast<uint32_t>(m->CpuMem[3]) << 24;
                return ~crc == HostCrc32();
            }
        }
        return false;
    }
};

void RunBlocks(benchmark::State& state, Program program, size_t offset, bool idleSkip = true) {
    Workload w(program, offset);
    w.m->IdleSkip = idleSkip;
    if (!w.Verify()) {
        state.SkipWithError("the 6502 CRC-32 does not match the host's");
        return;
    }
    Machine& m = *w.m;
    const uint64_t startInstructions = m.TotalInstructions;
    int16_t carry = 0;
    for (auto _ : state) {
        const CpuRun run = ExecuteCpu(m, static_cast<int16_t>(8 * 115 + carry));
        CheckNoFault(m, run);
        carry = run.left;
        benchmark::DoNotOptimize(carry);
    }
    const double emulated = static_cast<double>(m.TotalInstructions - startInstructions);
    state.counters["insn/s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
    state.counters["emulated"] = benchmark::Counter(emulated);
    // Every instruction ExecuteCpu ran in this program, the checking pass included: the denominator for a
    // callgrind count of ExecuteCpu's inclusive cost.
    state.counters["all"] = benchmark::Counter(static_cast<double>(m.TotalInstructions));
}

void Crc32Blocks(benchmark::State& state) { RunBlocks(state, Program::Crc32, 0); }
void WaitLoopBlocks(benchmark::State& state) { RunBlocks(state, Program::WaitLoop, 0); }
void WaitLoopEach(benchmark::State& state) { RunBlocks(state, Program::WaitLoop, 0, false); }
void Placement(benchmark::State& state) {
    RunBlocks(state, state.range(0) == 0 ? Program::Crc32 : Program::WaitLoop,
              static_cast<size_t>(state.range(1)), false);
}

// Eight offsets spread over 0..4096 bytes, each a multiple of 8 (the Machine's alignment).
void PlacementArgs(benchmark::internal::Benchmark* b) {
    for (int program = 0; program < 2; ++program) {
        for (int k = 0; k < 8; ++k) b->Args({program, (k * 4096 / 7) & ~7});
    }
}

BENCHMARK(Crc32Blocks);
BENCHMARK(Crc32Blocks)->Name("Crc32Blocks/fixed")->Iterations(20000);
BENCHMARK(WaitLoopBlocks);
BENCHMARK(WaitLoopEach)->Name("WaitLoopBlocks/each");
BENCHMARK(Placement)->ArgNames({"wait", "offset"})->Apply(PlacementArgs);

}  // namespace
}  // namespace lumbra
