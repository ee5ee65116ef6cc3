// The raw state: a short header, then fixed-size blocks in a fixed order, all little-endian.
//
//   "L32S", u16 version, u16 flags (bit 0: the display picture follows; bit 1: the sequencer resumes;
//   bit 2: in the middle of a block),
//   32 bytes: the cartridge image's SHA-256
//   sequencer: i32 ScanLine, FrameCounter, CycleCarry, StepBudget; i64 Frames
//   machine: u8 PpuCtrl, PpuMask, PpuStatus, VramReadSkip, PadState, N V B D I Z C;
//            i16 SpriteAddr, RegA, RegX, RegY, RegSP, CurOpcode, OpValue, CycleCount;
//            i32 VramAddr, PadShift, RegPC, EffAddr; u64 TotalCycles, TotalInstructions;
//            cells (i16) CpuMem $0000-$07FF, PpuMem $0000-$7FFF, SpriteMem
//   pictures: u8 RedrawAll, SpritesShown, TilesBuilt; i16 DrawnTiles[960]; u8 DirtyBlocks[18][18],
//            DisplayShown[16][15], DisplayOwed[16][15];
//            i16 SavedX[64], SavedY[64]; u8 TileSource[8192];
//            u32 pixels: Pant[0] 264 x 248, Sprite 64 x 64, then (bit 0) Pant[1] 640 x 480
//
// What is left out, and why that is the whole state: the CPU writes CpuMem only at $0000-$07FF, and only
// the cartridge's layout writes the rest, so it is the open cartridge's (the hash makes sure of that);
// the picture processor's port stores only below $8000. The renderers draw into the drawing picture only
// within 264 x 248 (a sprite at 255, 239 reaches 262, 246) and every clearing fills it whole, so the rest
// is always its back colour; the sprite store is used at 64 x 64. Pat[0..7] are rebuilt from TileSource
// when it differs from the pictures' own (Pat[8..15] are never drawn into). The opcode table is built at
// start-up and never changes.
#include "state/state_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "video/tile_cache.h"

namespace lumbra {

namespace {

constexpr char kMagic[4] = {'L', '3', '2', 'S'};
constexpr uint16_t kWithDisplay = 1, kResume = 2, kMidBlock = 4;
constexpr int kRamCells = 0x800, kPpuCells = 0x8000;
constexpr int kDrawWidth = 264, kDrawHeight = 248;
constexpr int kSpriteStore = 64;
constexpr int kDisplayWidth = 640, kDisplayHeight = 480;
constexpr int16_t kNothingSaved = 999;

constexpr size_t kHeaderBytes = 4 + 2 + 2 + 32;
constexpr size_t kSequencerBytes = 4 * 4 + 8;
constexpr size_t kMachineBytes = 12 + 8 * 2 + 4 * 4 + 2 * 8 + 2 * (kRamCells + kPpuCells + 256);
constexpr size_t kPictureBytes = 3 + 2 * 960 + 18 * 18 + 2 * 16 * 15 + 2 * 64 * 2 + 0x2000 +
                                 4 * (kDrawWidth * kDrawHeight + kSpriteStore * kSpriteStore);
constexpr size_t kDisplayBytes = 4 * kDisplayWidth * kDisplayHeight;
constexpr size_t kBaseBytes = kHeaderBytes + kSequencerBytes + kMachineBytes + kPictureBytes;

// Writes into a buffer sized for the whole state beforehand.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : p_(out.data()) {}
    template <typename T>
    void Put(T v) {
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(v);
        for (size_t i = 0; i < sizeof(T); ++i) *p_++ = static_cast<uint8_t>(u >> (8 * i));
    }
    void Bool(bool b) { *p_++ = b ? 1 : 0; }
    void Bytes(const void* p, size_t n) {
        std::memcpy(p_, p, n);
        p_ += n;
    }
    // Whole arrays of 16- or 32-bit numbers: one copy on a little-endian host.
    template <typename T>
    void Array(const T* p, size_t n) {
        if constexpr (std::endian::native == std::endian::little) {
            Bytes(p, n * sizeof(T));
        } else {
            for (size_t i = 0; i < n; ++i) Put(p[i]);
        }
    }

private:
    uint8_t* p_;
};

// Reads the blocks in order; the caller has checked the size, so every read is inside the span.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}
    template <typename T>
    T Get() {
        using U = std::make_unsigned_t<T>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | static_cast<U>(in_[pos_ + i]) << (8 * i));
        pos_ += sizeof(T);
        return static_cast<T>(u);
    }
    bool Bool() { return in_[pos_++] != 0; }
    const uint8_t* Skip(size_t n) {
        const uint8_t* p = in_.data() + pos_;
        pos_ += n;
        return p;
    }
    template <typename T>
    void Array(T* p, size_t n) {
        const uint8_t* from = Skip(n * sizeof(T));
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, from, n * sizeof(T));
        } else {
            Reader r({from, n * sizeof(T)});
            for (size_t i = 0; i < n; ++i) p[i] = r.Get<T>();
        }
    }
    size_t pos() const { return pos_; }
    void Seek(size_t pos) { pos_ = pos; }

private:
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
};

void PutRegion(Writer& w, const Surface& s, int width, int height) {
    for (int y = 0; y < height; ++y) w.Array(s.row(y), static_cast<size_t>(width));
}
void GetRegion(Reader& r, Surface& s, int width, int height) {
    for (int y = 0; y < height; ++y) r.Array(s.row(y), static_cast<size_t>(width));
}

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// The sequencer and the machine's scalars, read into a copy so that they can be checked before anything
// is applied.
struct Scalars {
    SequencerState q;
    uint8_t PpuCtrl, PpuMask, PpuStatus, PadState;
    bool VramReadSkip, N, V, B, D, I, Z, C;
    int16_t SpriteAddr, RegA, RegX, RegY, RegSP, CurOpcode, OpValue, CycleCount;
    int32_t VramAddr, PadShift, RegPC, EffAddr;
    uint64_t TotalCycles, TotalInstructions;
};

Scalars ReadScalars(Reader& r, bool resume) {
    Scalars v{};
    v.q.Resume = resume;
    v.q.ScanLine = r.Get<int32_t>();
    v.q.FrameCounter = r.Get<int32_t>();
    v.q.CycleCarry = r.Get<int32_t>();
    v.q.StepBudget = r.Get<int32_t>();
    v.q.Frames = r.Get<int64_t>();
    v.PpuCtrl = r.Get<uint8_t>();
    v.PpuMask = r.Get<uint8_t>();
    v.PpuStatus = r.Get<uint8_t>();
    v.VramReadSkip = r.Bool();
    v.PadState = r.Get<uint8_t>();
    v.N = r.Bool(), v.V = r.Bool(), v.B = r.Bool(), v.D = r.Bool(), v.I = r.Bool(), v.Z = r.Bool(), v.C = r.Bool();
    v.SpriteAddr = r.Get<int16_t>();
    v.RegA = r.Get<int16_t>(), v.RegX = r.Get<int16_t>(), v.RegY = r.Get<int16_t>(), v.RegSP = r.Get<int16_t>();
    v.CurOpcode = r.Get<int16_t>(), v.OpValue = r.Get<int16_t>(), v.CycleCount = r.Get<int16_t>();
    v.VramAddr = r.Get<int32_t>(), v.PadShift = r.Get<int32_t>(), v.RegPC = r.Get<int32_t>();
    v.EffAddr = r.Get<int32_t>();
    v.TotalCycles = r.Get<uint64_t>(), v.TotalInstructions = r.Get<uint64_t>();
    return v;
}

// Values the machine never holds are a damaged state: refused rather than run. (Every index the machine
// takes from a cell or a register is masked, so this is about running what was saved, not about safety;
// the sequencer's scan line is, though: one off the grid of eight would never reach a frame.)
bool Plausible(const Scalars& v) {
    const SequencerState& q = v.q;
    return q.ScanLine % 8 == 0 && InRange(q.ScanLine, 0, 248) && InRange(q.FrameCounter, 0, 1 << 20) &&
           InRange(q.CycleCarry, INT16_MIN, INT16_MAX) && InRange(q.StepBudget, -(1 << 20), 1 << 20) &&
           q.Frames >= 0 && InRange(v.RegA, 0, 255) && InRange(v.RegX, 0, 255) && InRange(v.RegY, 0, 255) &&
           InRange(v.RegSP, 0, 255) && InRange(v.CurOpcode, 0, 255) && InRange(v.RegPC, 0, kDirectMask) &&
           InRange(v.PadShift, 0, 512);
}

bool SavedPlacesPlausible(const int16_t (&x)[64], const int16_t (&y)[64]) {
    for (int i = 0; i < 64; ++i) {
        if (x[i] != kNothingSaved && !InRange(x[i], 0, 255)) return false;
        if (!InRange(y[i], 0, 255)) return false;
    }
    return true;
}

}  // namespace

void EncodeState(const ConstStateParts& from, const Sha256Digest& cart, bool withDisplay, std::vector<uint8_t>& out) {
    const Machine& m = from.m;
    const Screens& s = from.s;
    const SequencerState& q = from.q;
    out.resize(kBaseBytes + (withDisplay ? kDisplayBytes : 0));
    Writer w(out);
    w.Bytes(kMagic, sizeof kMagic);
    w.Put(kRawStateVersion);
    w.Put(static_cast<uint16_t>((withDisplay ? kWithDisplay : 0) | (q.Resume ? kResume : 0) |
                                (q.Resume && q.MidBlock ? kMidBlock : 0)));
    w.Bytes(cart.data(), cart.size());

    w.Put(q.ScanLine);
    w.Put(q.FrameCounter);
    w.Put(q.CycleCarry);
    w.Put(q.StepBudget);
    w.Put(q.Frames);

    w.Put(m.PpuCtrl);
    w.Put(m.PpuMask);
    w.Put(m.PpuStatus);
    w.Bool(m.VramReadSkip);
    w.Put(m.PadState);
    for (bool f : {m.FlagN, m.FlagV, m.FlagB, m.FlagD, m.FlagI, m.FlagZ, m.FlagC}) w.Bool(f);
    for (int16_t v : {m.SpriteAddr, m.RegA, m.RegX, m.RegY, m.RegSP, m.CurOpcode, m.OpValue, m.CycleCount}) w.Put(v);
    for (int32_t v : {m.VramAddr, m.PadShift, m.RegPC, m.EffAddr}) w.Put(v);
    w.Put(m.TotalCycles);
    w.Put(m.TotalInstructions);
    w.Array(m.CpuMem.data(), kRamCells);
    w.Array(m.PpuMem.data(), kPpuCells);
    w.Array(m.SpriteMem.data(), m.SpriteMem.size());

    w.Bool(s.RedrawAll);
    w.Bool(s.SpritesShown);
    w.Bool(s.TilesBuilt);
    w.Array(s.DrawnTiles.data(), s.DrawnTiles.size());
    for (const auto& column : s.DirtyBlocks)
        for (bool b : column) w.Bool(b);
    for (const auto& column : s.DisplayShown)
        for (bool b : column) w.Bool(b);
    for (const auto& column : s.DisplayOwed)
        for (bool b : column) w.Bool(b);
    w.Array(s.SavedX.data(), s.SavedX.size());
    w.Array(s.SavedY.data(), s.SavedY.size());
    w.Bytes(s.TileSource.data(), s.TileSource.size());
    PutRegion(w, s.Pant[0], kDrawWidth, kDrawHeight);
    PutRegion(w, s.Sprite, kSpriteStore, kSpriteStore);
    if (withDisplay) PutRegion(w, s.Pant[1], kDisplayWidth, kDisplayHeight);
}

LoadResult DecodeState(std::span<const uint8_t> state, const Sha256Digest& cart, const StateParts& to,
                       bool* hadDisplay) {
    LoadResult result;
    if (state.size() < kHeaderBytes || std::memcmp(state.data(), kMagic, sizeof kMagic) != 0) {
        result.error = StateError::NotAState;
        return result;
    }
    Reader r(state);
    r.Skip(sizeof kMagic);
    const auto version = r.Get<uint16_t>();
    const auto flags = r.Get<uint16_t>();
    if (version > kRawStateVersion) {
        result.error = StateError::NewerFormat;
        result.formatVersion = version;
        return result;
    }
    const bool withDisplay = flags & kWithDisplay;
    if (version == 0 || (flags & ~(kWithDisplay | kResume | kMidBlock)) != 0 ||
        state.size() != kBaseBytes + (withDisplay ? kDisplayBytes : 0)) {
        result.error = StateError::Damaged;
        return result;
    }
    if (std::memcmp(r.Skip(cart.size()), cart.data(), cart.size()) != 0) {
        result.error = StateError::OtherCartridge;
        return result;
    }
    Scalars v = ReadScalars(r, flags & kResume);
    v.q.MidBlock = v.q.Resume && (flags & kMidBlock);
    const size_t cells = r.pos();
    r.Skip(2 * (kRamCells + kPpuCells + 256) + 3 + 2 * 960 + 18 * 18 + 2 * 16 * 15);
    int16_t savedX[64], savedY[64];
    r.Array(savedX, 64);
    r.Array(savedY, 64);
    if (!Plausible(v) || !SavedPlacesPlausible(savedX, savedY)) {
        result.error = StateError::Damaged;
        return result;
    }

    // Everything checked: apply.
    Machine& m = to.m;
    Screens& s = to.s;
    to.q = v.q;
    m.PpuCtrl = v.PpuCtrl, m.PpuMask = v.PpuMask, m.PpuStatus = v.PpuStatus, m.VramReadSkip = v.VramReadSkip;
    m.PadState = v.PadState;
    m.FlagN = v.N, m.FlagV = v.V, m.FlagB = v.B, m.FlagD = v.D, m.FlagI = v.I, m.FlagZ = v.Z, m.FlagC = v.C;
    m.SpriteAddr = v.SpriteAddr, m.RegA = v.RegA, m.RegX = v.RegX, m.RegY = v.RegY, m.RegSP = v.RegSP;
    m.CurOpcode = v.CurOpcode, m.OpValue = v.OpValue, m.CycleCount = v.CycleCount;
    m.VramAddr = v.VramAddr, m.PadShift = v.PadShift, m.RegPC = v.RegPC, m.EffAddr = v.EffAddr;
    m.TotalCycles = v.TotalCycles, m.TotalInstructions = v.TotalInstructions;
    r.Seek(cells);
    r.Array(m.CpuMem.data(), kRamCells);
    r.Array(m.PpuMem.data(), kPpuCells);
    r.Array(m.SpriteMem.data(), m.SpriteMem.size());

    s.RedrawAll = r.Bool();
    s.SpritesShown = r.Bool();
    const bool tilesBuilt = r.Bool();
    r.Array(s.DrawnTiles.data(), s.DrawnTiles.size());
    for (auto& column : s.DirtyBlocks)
        for (bool& b : column) b = r.Bool();
    for (auto& column : s.DisplayShown)
        for (bool& b : column) b = r.Bool();
    // The copies the presentation still owes the display picture are owed again: they are made from the
    // drawing picture when something reads the display picture, and the drawing picture is the state's.
    s.AnyDisplayOwed = false;
    for (auto& column : s.DisplayOwed)
        for (bool& b : column) s.AnyDisplayOwed |= (b = r.Bool());
    r.Array(s.SavedX.data(), s.SavedX.size());
    r.Array(s.SavedY.data(), s.SavedY.size());
    const uint8_t* source = r.Skip(s.TileSource.size());
    // The tile pictures are decoded again only when they were made from other bytes.
    if (tilesBuilt != s.TilesBuilt || std::memcmp(source, s.TileSource.data(), s.TileSource.size()) != 0) {
        if (tilesBuilt) {
            std::array<uint8_t, 0x2000> bytes;
            std::memcpy(bytes.data(), source, bytes.size());
            BuildTilePictures(bytes, s);
        } else {
            for (int i = 0; i < 8; ++i) s.Pat[static_cast<size_t>(i)].Clear();
            s.TileSource.fill(0);
            s.TilesBuilt = false;
        }
    }
    GetRegion(r, s.Pant[0], kDrawWidth, kDrawHeight);
    GetRegion(r, s.Sprite, kSpriteStore, kSpriteStore);
    if (withDisplay) GetRegion(r, s.Pant[1], kDisplayWidth, kDisplayHeight);
    if (hadDisplay) *hadDisplay = withDisplay;
    return result;
}

void EncodeState(const Console& c, bool withDisplay, std::vector<uint8_t>& out) {
    SequencerState q;
    q.Resume = true;
    q.ScanLine = c.sequencer().ScanLine;
    q.FrameCounter = c.sequencer().FrameCounter;
    q.CycleCarry = c.sequencer().CycleCarry;
    q.Frames = c.framesCounted();
    EncodeState({c.machine(), c.screens(), q}, c.cart().ImageHash, withDisplay, out);
}

LoadResult DecodeState(Console& c, std::span<const uint8_t> state, SequencerState& q, bool* hadDisplay) {
    if (!c.cart().RomLoaded) {
        LoadResult r;
        r.error = StateError::OtherCartridge;
        return r;
    }
    const LoadResult r = DecodeState(state, c.cart().ImageHash, {c.machine(), c.screens(), q}, hadDisplay);
    if (!r) return r;
    c.sequencer() = {q.ScanLine, q.FrameCounter, static_cast<int16_t>(q.CycleCarry)};
    c.SetFramesCounted(static_cast<long>(q.Frames));
    return r;
}

bool PeekState(std::span<const uint8_t> state, SequencerState& q, Sha256Digest& cart) {
    if (state.size() < kBaseBytes || std::memcmp(state.data(), kMagic, sizeof kMagic) != 0) return false;
    Reader r(state);
    r.Skip(sizeof kMagic);
    r.Get<uint16_t>();
    const auto flags = r.Get<uint16_t>();
    std::memcpy(cart.data(), r.Skip(cart.size()), cart.size());
    q = ReadScalars(r, flags & kResume).q;
    return true;
}

}  // namespace lumbra
