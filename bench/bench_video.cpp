// The picture work of one drawn frame: a full background redraw (960 tile copies), 64 masked sprites
// (64 restores, 64 saves and 128 copies) and the presentation of a whole changed frame (doubled block by
// block, or copied whole), plus the once-per-cartridge tile decoding for scale.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/machine.h"
#include "session/toolkit.h"
#include "session/emu.h"
#include "video/background.h"
#include "video/sprites.h"
#include "video/tile_cache.h"

namespace {

using lumbra::NullToolkit;

struct Scene {
    std::unique_ptr<lumbra::Machine> m = std::make_unique<lumbra::Machine>();
    std::unique_ptr<lumbra::Screens> s = std::make_unique<lumbra::Screens>();
    Scene() {
        uint32_t seed = 1;
        for (int a = 0; a < 0x3000; ++a) {
            seed = seed * 1103515245u + 12345u;
            m->PpuMem[a] = static_cast<lumbra::Cell>((seed >> 16) & 0xFF);
        }
        lumbra::BuildTileCache(*m, *s);
        m->PpuMask = 0x18;
        // 64 sprites spread over the screen, some flipped.
        for (int i = 0; i < 64; ++i) {
            m->SpriteMem[4 * i] = static_cast<lumbra::Cell>(8 + (i / 8) * 28);
            m->SpriteMem[4 * i + 1] = static_cast<lumbra::Cell>(i * 3);
            m->SpriteMem[4 * i + 2] = static_cast<lumbra::Cell>((i & 1) ? 0x40 : 0);
            m->SpriteMem[4 * i + 3] = static_cast<lumbra::Cell>(4 + (i % 8) * 31);
        }
    }
};

void BM_BackgroundFullRedraw(benchmark::State& state) {
    Scene sc;
    for (auto _ : state) {
        sc.s->RedrawAll = true;
        lumbra::DrawBackground(lumbra::PpuStateOf(*sc.m), *sc.s);
        benchmark::DoNotOptimize(sc.s->Pant[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 960);
}
BENCHMARK(BM_BackgroundFullRedraw);

void BM_SpritesMasked64(benchmark::State& state) {
    Scene sc;
    sc.s->UseMask = true;
    lumbra::DrawSprites(lumbra::PpuStateOf(*sc.m), *sc.s);  // the steady state: every frame restores what the last one saved
    for (auto _ : state) {
        lumbra::DrawSprites(lumbra::PpuStateOf(*sc.m), *sc.s);
        benchmark::DoNotOptimize(sc.s->Pant[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_SpritesMasked64);

void BM_SpritesPlain64(benchmark::State& state) {
    Scene sc;
    lumbra::DrawSprites(lumbra::PpuStateOf(*sc.m), *sc.s);
    for (auto _ : state) {
        lumbra::DrawSprites(lumbra::PpuStateOf(*sc.m), *sc.s);
        benchmark::DoNotOptimize(sc.s->Pant[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_SpritesPlain64);

void BM_BuildTileCache(benchmark::State& state) {
    Scene sc;
    for (auto _ : state) {
        lumbra::BuildTileCache(*sc.m, *sc.s);
        benchmark::DoNotOptimize(sc.s->Pat[0].data());
    }
}
BENCHMARK(BM_BuildTileCache);

// A main window started with the given settings in a folder of its own, its drawing picture filled.
struct Presenting {
    NullToolkit tk;
    std::filesystem::path home;
    std::unique_ptr<lumbra::Emu> emu;
    explicit Presenting(const std::string& settings) {
        home = std::filesystem::temp_directory_path() / ("lumbra_bench_video_" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        std::ofstream(home / "lumbra32.ini") << "[Options]\r\n" << settings;
        emu = std::make_unique<lumbra::Emu>(tk, home.string());
        emu->Load();
        lumbra::Surface& draw = emu->screens().Pant[0];
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 256; ++x) draw.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 977 + y * 131);
    }
    ~Presenting() {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

// Double buffer and dirty rectangles with every block marked: the whole frame doubled to 512 x 480.
void BM_PresentDoubledFrame(benchmark::State& state) {
    Presenting p("Doubble Buffer=Uses\r\nDirty Retangle=Uses\r\nResolution=512x480\r\n");
    lumbra::Screens& s = p.emu->screens();
    for (auto _ : state) {
        for (int c = 0; c < 16; ++c)
            for (int r = 0; r < 15; ++r) s.DirtyBlocks[c][r] = true;
        p.emu->Present("512x480");
        benchmark::DoNotOptimize(s.Pant[1].data());
    }
    state.SetBytesProcessed(state.iterations() * 512 * 480 * 4);
}
BENCHMARK(BM_PresentDoubledFrame);

// Double buffer without dirty rectangles: one 1:1 copy of 512 x 480.
void BM_PresentWholeCopy(benchmark::State& state) {
    Presenting p("Doubble Buffer=Uses\r\nResolution=512x480\r\n");
    lumbra::Screens& s = p.emu->screens();
    for (auto _ : state) {
        p.emu->Present("512x480");
        benchmark::DoNotOptimize(s.Pant[1].data());
    }
    state.SetBytesProcessed(state.iterations() * 512 * 480 * 4);
}
BENCHMARK(BM_PresentWholeCopy);

}  // namespace
