// Feeds arbitrary bytes to the two state decoders, then runs two frames of whatever was accepted.
// First byte 0: a state file. Its checksum is made right first when it starts as one, so that the fuzzer
// reaches the header, the picture and the compressed state behind it (a checksum is not there to guard
// against someone who computes it). First byte 1: changes to a good raw state, as pairs of a 24-bit offset
// and a byte, so that every field's check is reached (a raw state has one size, too large to find).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.h"
#include "core/sha256.h"
#include "state/state_codec.h"
#include "state/state_file.h"

namespace {

using namespace lumbra;

struct World {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    std::vector<uint8_t> good, raw;
    World() {
        c->cart().RomLoaded = true;
        EncodeState(*c, true, good);
    }
};

void Run(Console& c) {
    for (int i = 0; i < 2; ++i) c.RunFrame(115, i & 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    if (size < 1) return 0;
    SequencerState q;
    if (data[0] == 0) {
        std::vector<uint8_t> file(data + 1, data + size);
        if (file.size() >= 8 + 32 && std::memcmp(file.data(), "L32STATE", 8) == 0) {
            const Sha256Digest sum = Sha256Of(std::span(file).first(file.size() - 32));
            std::memcpy(file.data() + file.size() - 32, sum.data(), sum.size());
        }
        StateFileInfo info;
        if (!DecodeStateFile(file, info, &w.raw)) return 0;
        w.c->cart().ImageHash = info.cartridge;
        if (DecodeState(*w.c, w.raw, q)) Run(*w.c);
        return 0;
    }
    w.raw = w.good;
    for (size_t i = 1; i + 4 <= size; i += 4) {
        const size_t at = (static_cast<size_t>(data[i]) << 16 | static_cast<size_t>(data[i + 1]) << 8 | data[i + 2]) %
                          w.raw.size();
        w.raw[at] = data[i + 3];
    }
    w.c->cart().ImageHash = {};
    if (DecodeState(*w.c, w.raw, q)) Run(*w.c);
    return 0;
}
