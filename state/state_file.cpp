#include "state/state_file.h"

#include <cstdio>
#include <cstring>

#include <zstd.h>

#include "core/file_io.h"
#include "lumbra_version.h"  // generated in the build folder

namespace lumbra {

namespace {

constexpr char kMagic[8] = {'L', '3', '2', 'S', 'T', 'A', 'T', 'E'};
// Bounds on what a file may announce, so that a damaged length never asks for a huge buffer: the raw
// state is under 2 MiB (with the display picture), and the picture is small.
constexpr uint32_t kMaxRawBytes = 16u << 20;
constexpr size_t kMaxFileBytes = 64u << 20;

void PutBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
template <typename T>
void Put(std::string& out, T v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>(static_cast<uint8_t>(u >> (8 * i))));
}
void PutShortText(std::string& out, const std::string& text) {
    const size_t n = text.size() < 255 ? text.size() : 255;
    Put<uint8_t>(out, static_cast<uint8_t>(n));
    PutBytes(out, text.data(), n);
}
void PutBlock(std::string& out, const std::vector<uint8_t>& block) {
    Put<uint32_t>(out, static_cast<uint32_t>(block.size()));
    PutBytes(out, block.data(), block.size());
}

// Reads forwards; every read that would pass the end fails and leaves the reader failed.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    const uint8_t* Take(size_t n) {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = in_.data() + pos_;
        pos_ += n;
        return p;
    }
    template <typename T>
    T Get() {
        const uint8_t* p = Take(sizeof(T));
        using U = std::make_unsigned_t<T>;
        U u = 0;
        for (size_t i = 0; p && i < sizeof(T); ++i) u = static_cast<U>(u | static_cast<U>(p[i]) << (8 * i));
        return static_cast<T>(u);
    }
    std::string ShortText() {
        const size_t n = Get<uint8_t>();
        const uint8_t* p = Take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }
    std::span<const uint8_t> Block() {
        const uint32_t n = Get<uint32_t>();
        const uint8_t* p = Take(n);
        return p ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>();
    }
    size_t left() const { return in_.size() - pos_; }

private:
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// A quarter-size picture: each pixel the mean of a 4 x 4 square of the 256 x 240 drawing picture.
std::vector<uint8_t> Thumbnail(const Surface& drawing) {
    std::vector<uint8_t> rgb;
    rgb.reserve(kThumbWidth * kThumbHeight * 3);
    for (int ty = 0; ty < kThumbHeight; ++ty) {
        for (int tx = 0; tx < kThumbWidth; ++tx) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const Pixel p = drawing.Point(4 * tx + x, 4 * ty + y);
                    sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
                }
            for (unsigned c : sum) rgb.push_back(static_cast<uint8_t>(c / 16));
        }
    }
    return rgb;
}

LoadResult Refused(StateError e) {
    LoadResult r;
    r.error = e;
    return r;
}

}  // namespace

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, int level) {
    std::vector<uint8_t> out(ZSTD_compressBound(bytes.size()));
    const size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), level);
    out.resize(ZSTD_isError(n) ? 0 : n);
    return out;
}

bool Decompress(std::span<const uint8_t> bytes, size_t size, std::vector<uint8_t>& out) {
    const unsigned long long announced = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
    if (announced != size) return false;
    out.resize(size);
    const size_t n = ZSTD_decompress(out.data(), out.size(), bytes.data(), bytes.size());
    return !ZSTD_isError(n) && n == size;
}

std::string StateProgramVersion() {
    std::string v = LUMBRA_VERSION;
    if (*LUMBRA_REVISION) v = v + " (git " + LUMBRA_REVISION + ")";
    return v;
}

std::string EncodeStateFile(const StateFileInfo& info, const Surface& drawing, std::span<const uint8_t> raw) {
    std::string out;
    PutBytes(out, kMagic, sizeof kMagic);
    Put<uint16_t>(out, kStateFileVersion);
    Put<uint16_t>(out, 0);
    PutShortText(out, info.programVersion.empty() ? StateProgramVersion() : info.programVersion);
    PutShortText(out, info.cartridgeName);
    PutBytes(out, info.cartridge.data(), info.cartridge.size());
    Put<int64_t>(out, info.frames);
    Put<int64_t>(out, info.savedAt);
    Put<uint16_t>(out, kThumbWidth);
    Put<uint16_t>(out, kThumbHeight);
    PutBlock(out, Compress(Thumbnail(drawing)));
    Put<uint32_t>(out, static_cast<uint32_t>(raw.size()));
    PutBlock(out, Compress(raw));
    const Sha256Digest sum = Sha256Of({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
    PutBytes(out, sum.data(), sum.size());
    return out;
}

LoadResult DecodeStateFile(std::span<const uint8_t> bytes, StateFileInfo& info, std::vector<uint8_t>* raw) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Refused(StateError::NotAState);
    Cursor c(bytes);
    c.Take(sizeof kMagic);
    const auto version = c.Get<uint16_t>();
    if (!c.ok()) return Refused(StateError::Damaged);
    if (version > kStateFileVersion) {
        LoadResult r = Refused(StateError::NewerFormat);
        r.formatVersion = version;
        return r;
    }
    // The checksum covers everything before it: one test for a truncated file and a changed byte.
    if (version == 0 || bytes.size() < sizeof kMagic + 4 + 32) return Refused(StateError::Damaged);
    const size_t body = bytes.size() - 32;
    const Sha256Digest sum = Sha256Of(bytes.first(body));
    if (std::memcmp(sum.data(), bytes.data() + body, sum.size()) != 0)
        return Refused(StateError::Damaged);

    Cursor h(bytes.first(body));
    h.Take(sizeof kMagic + 4);
    info.formatVersion = version;
    info.programVersion = h.ShortText();
    info.cartridgeName = h.ShortText();
    if (const uint8_t* p = h.Take(info.cartridge.size())) std::memcpy(info.cartridge.data(), p, info.cartridge.size());
    info.frames = h.Get<int64_t>();
    info.savedAt = h.Get<int64_t>();
    info.thumbWidth = h.Get<uint16_t>();
    info.thumbHeight = h.Get<uint16_t>();
    const std::span<const uint8_t> thumb = h.Block();
    const uint32_t rawSize = h.Get<uint32_t>();
    const std::span<const uint8_t> packed = h.Block();
    if (!h.ok() || h.left() != 0 || rawSize > kMaxRawBytes || info.thumbWidth > 256 || info.thumbHeight > 240)
        return Refused(StateError::Damaged);

    std::vector<uint8_t> rgb;
    const size_t thumbBytes = static_cast<size_t>(info.thumbWidth) * static_cast<size_t>(info.thumbHeight) * 3;
    if (!Decompress(thumb, thumbBytes, rgb)) return Refused(StateError::Damaged);
    info.thumbnail.resize(thumbBytes / 3);
    for (size_t i = 0; i < info.thumbnail.size(); ++i)
        info.thumbnail[i] = 0xFF000000u | static_cast<Pixel>(rgb[3 * i]) << 16 |
                            static_cast<Pixel>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    if (raw && !Decompress(packed, rawSize, *raw)) return Refused(StateError::Damaged);
    return {};
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    return ReadRegularFile(path, kMaxFileBytes);
}

std::string RefusalText(const std::string& path, const LoadResult& r, const std::string& current) {
    switch (r.error) {
        case StateError::None: return {};
        case StateError::NotAState: return path + " is not a state file.";
        case StateError::Damaged: return path + " is damaged or incomplete: it cannot be loaded.";
        case StateError::OtherCartridge:
            if (r.cartridgeName.empty()) return path + " belongs to another cartridge, not to " + current + ".";
            return path + " belongs to the cartridge " + r.cartridgeName + ", not to " + current + ".";
        case StateError::NewerFormat:
            return path + " was saved by a newer version of Lumbra 32 (state format " +
                   std::to_string(r.formatVersion) + "; this version reads formats 1 to " +
                   std::to_string(kStateFileVersion) + ").";
    }
    return {};
}

}  // namespace lumbra
