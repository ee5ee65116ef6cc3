// Feeds arbitrary files to the cartridge path of the Open command: load, lay out, decode the tiles.
// The input goes through a real file because the loader reads a path. The machine, the cartridge and the
// pictures live for the whole run: each input overwrites what it touches, and reusing the cartridge
// buffer keeps even a 255 x 255-page header from allocating 6 MB per input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cart/cartridge.h"
#include "core/c_file.h"
#include "temp_dir.h"
#include "video/tile_cache.h"

namespace {

struct World {
    lumbra::Machine m;
    lumbra::Cartridge cart;
    lumbra::Screens s;
    // A fresh folder under $TMPDIR, removed at exit with the input's file.
    lumbra::test::TempDir folder{"lumbra32-fuzz-loadrom"};
    std::string path = folder.file("input.nes");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;  // large: static storage, alive for every input
    World* w = &world;
    lumbra::CFile f(w->path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f.get()) == size;
    if (!f.Close() || !written) return 0;
    if (lumbra::LoadRom(w->cart, w->path) == lumbra::RomRead::Loaded) {
        (void)lumbra::SetupMapper0(w->cart, w->m);
        lumbra::BuildTileCache(w->m, w->s);
    }
    return 0;
}
