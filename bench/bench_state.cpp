// Save states of the demo cartridge after 300 frames of its attract mode: the raw state's size and the
// cost of making and applying it (what rewind and run-ahead pay, up to once a frame), the file's size and
// cost, zstd against zlib at a few levels (the choice of the file's compression), and a frame with and
// without a state made after it.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <memory>
#include <vector>

#include "console/console.h"
#include "state/state_codec.h"
#include "state/state_file.h"
#include "video/tile_cache.h"

namespace {

using namespace lumbra;

constexpr int kCycles = 115;

std::unique_ptr<Console> DemoConsole() {
    auto c = std::make_unique<Console>();
    LoadRom(c->cart(), LUMBRA_DEMO_ROM);
    SetupMapper0(c->cart(), c->machine());
    BuildTileCache(c->machine(), c->screens());
    for (int i = 0; i < 300; ++i) c->RunFrame(kCycles, 0);
    return c;
}

Console& Demo() {
    static std::unique_ptr<Console> c = DemoConsole();
    return *c;
}

void BM_SaveRaw(benchmark::State& state) {
    const bool display = state.range(0);
    std::vector<uint8_t> buf;
    for (auto _ : state) {
        EncodeState(Demo(), display, buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["bytes"] = static_cast<double>(buf.size());
}
BENCHMARK(BM_SaveRaw)->Arg(0)->Arg(1)->ArgName("display");

void BM_LoadRaw(benchmark::State& state) {
    const bool display = state.range(0);
    std::vector<uint8_t> buf;
    EncodeState(Demo(), display, buf);
    SequencerState q;
    for (auto _ : state) {
        if (!DecodeState(Demo(), buf, q)) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_LoadRaw)->Arg(0)->Arg(1)->ArgName("display");

void BM_SaveAndLoadRaw(benchmark::State& state) {
    std::vector<uint8_t> buf;
    SequencerState q;
    for (auto _ : state) {
        EncodeState(Demo(), false, buf);
        if (!DecodeState(Demo(), buf, q)) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_SaveAndLoadRaw);

void BM_SaveFile(benchmark::State& state) {
    std::vector<uint8_t> raw;
    std::string file;
    for (auto _ : state) {
        EncodeState(Demo(), false, raw);
        file = EncodeStateFile({}, Demo().screens().Pant[0], raw);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_SaveFile);

void BM_LoadFile(benchmark::State& state) {
    std::vector<uint8_t> raw;
    EncodeState(Demo(), false, raw);
    const std::string file = EncodeStateFile({}, Demo().screens().Pant[0], raw);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    SequencerState q;
    for (auto _ : state) {
        StateFileInfo info;
        if (!DecodeStateFile(bytes, info, &raw) || !DecodeState(Demo(), raw, q)) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_LoadFile);

// The raw state compressed: zstd at levels 1, 3 (the file's) and 9, zlib at 1, 6 (its default) and 9.
void BM_CompressZstd(benchmark::State& state) {
    std::vector<uint8_t> raw;
    EncodeState(Demo(), false, raw);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out = Compress(raw, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_CompressZstd)->Arg(1)->Arg(3)->Arg(9)->ArgName("level");

void BM_CompressZlib(benchmark::State& state) {
    std::vector<uint8_t> raw;
    EncodeState(Demo(), false, raw);
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(raw.size())));
    uLongf n = 0;
    for (auto _ : state) {
        n = static_cast<uLongf>(out.size());
        compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_CompressZlib)->Arg(1)->Arg(6)->Arg(9)->ArgName("level");

void BM_DecompressZstd(benchmark::State& state) {
    std::vector<uint8_t> raw, back;
    EncodeState(Demo(), false, raw);
    const std::vector<uint8_t> packed = Compress(raw, 3);
    for (auto _ : state) {
        if (!Decompress(packed, raw.size(), back)) state.SkipWithError("damaged");
    }
}
BENCHMARK(BM_DecompressZstd);

void BM_DecompressZlib(benchmark::State& state) {
    std::vector<uint8_t> raw;
    EncodeState(Demo(), false, raw);
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size()))), back(raw.size());
    uLongf n = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
    for (auto _ : state) {
        uLongf m = static_cast<uLongf>(back.size());
        uncompress(back.data(), &m, packed.data(), n);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_DecompressZlib);

// One frame of the demo, and one frame with a raw state made after it (run-ahead's and rewind's cost).
void BM_Frame(benchmark::State& state) {
    Console c = Demo();
    std::vector<uint8_t> buf;
    for (auto _ : state) {
        c.RunFrame(kCycles, 0);
        if (state.range(0)) EncodeState(c, false, buf);
        benchmark::DoNotOptimize(c.machine().CpuMem.data());
    }
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("state");

}  // namespace
