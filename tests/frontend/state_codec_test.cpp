// The raw state and the state file: every field comes back, and what cannot be loaded is refused with
// nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "console/console.h"
#include "state/state_codec.h"
#include "state/state_file.h"
#include "video/tile_cache.h"

namespace lumbra::test {
namespace {

Sha256Digest Hash(uint8_t b) {
    Sha256Digest d{};
    d.fill(b);
    return d;
}

// A console with a cartridge "laid out" and every field a state holds set to something of its own.
std::unique_ptr<Console> Filled(unsigned seed) {
    auto c = std::make_unique<Console>();
    std::mt19937 rng(seed);
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    c->cart().RomLoaded = true;
    c->cart().ImageHash = Hash(7);
    Machine& m = c->machine();
    for (int i = 0; i < 0x800; ++i) m.CpuMem[static_cast<size_t>(i)] = byte();
    for (int i = 0; i < 0x8000; ++i) m.PpuMem[static_cast<size_t>(i)] = byte();
    for (auto& cell : m.SpriteMem) cell = byte();
    m.PpuCtrl = byte(), m.PpuMask = byte(), m.PpuStatus = byte(), m.SpriteAddr = 300, m.VramAddr = 0x2345;
    m.VramReadSkip = true, m.PadState = byte(), m.PadShift = 64;
    m.RegA = byte(), m.RegX = byte(), m.RegY = byte(), m.RegSP = byte(), m.RegPC = 0xC123;
    m.FlagN = m.FlagD = m.FlagC = true;
    m.CurOpcode = 0xEA, m.EffAddr = 0x10203, m.OpValue = -5, m.CycleCount = 77;
    m.TotalCycles = 123456789012ull, m.TotalInstructions = 9876543210ull;
    Screens& s = c->screens();
    std::array<uint8_t, 0x2000> source;
    for (auto& b : source) b = byte();
    BuildTilePictures(source, s);
    for (int y = 0; y < 248; ++y)
        for (int x = 0; x < 264; ++x) s.Pant[0].SetPoint(x, y, 0xFF000000u | rng());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) s.Sprite.SetPoint(x, y, 0xFF000000u | rng());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) s.Pant[1].SetPoint(x, y, 0xFF000000u | rng());
    s.RedrawAll = false, s.SpritesShown = true;
    for (auto& t : s.DrawnTiles) t = byte();
    s.DirtyBlocks[3][4] = s.DirtyBlocks[17][17] = true;
    s.DisplayShown[15][14] = s.DisplayShown[2][3] = true;
    s.DisplayOwed[2][3] = s.AnyDisplayOwed = true;
    for (int i = 0; i < 64; ++i) s.SavedX[static_cast<size_t>(i)] = i % 3 ? static_cast<int16_t>(byte()) : int16_t{999};
    for (auto& y : s.SavedY) y = byte();
    c->sequencer() = {200, 3, -17};
    c->SetFramesCounted(4242);
    return c;
}

bool SamePixels(const Surface& a, const Surface& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Pixel) * static_cast<size_t>(a.width() * a.height())) == 0;
}

TEST(StateCodec, EveryFieldComesBackIntoAnotherConsole) {
    const auto from = Filled(1);
    std::vector<uint8_t> raw;
    EncodeState(*from, true, raw);
    auto to = std::make_unique<Console>();
    to->cart().RomLoaded = true;
    to->cart().ImageHash = Hash(7);
    SequencerState q;
    bool hadDisplay = false;
    ASSERT_TRUE(DecodeState(*to, raw, q, &hadDisplay));
    EXPECT_TRUE(hadDisplay);
    const Machine &x = from->machine(), &y = to->machine();
    EXPECT_TRUE(x.CpuMem == y.CpuMem);
    EXPECT_TRUE(x.PpuMem == y.PpuMem);
    EXPECT_TRUE(x.SpriteMem == y.SpriteMem);
    EXPECT_EQ(std::tie(x.PpuCtrl, x.PpuMask, x.PpuStatus, x.SpriteAddr, x.VramAddr, x.VramReadSkip, x.PadState, x.PadShift),
              std::tie(y.PpuCtrl, y.PpuMask, y.PpuStatus, y.SpriteAddr, y.VramAddr, y.VramReadSkip, y.PadState, y.PadShift));
    EXPECT_EQ(std::tie(x.RegA, x.RegX, x.RegY, x.RegSP, x.RegPC, x.CurOpcode, x.EffAddr, x.OpValue, x.CycleCount),
              std::tie(y.RegA, y.RegX, y.RegY, y.RegSP, y.RegPC, y.CurOpcode, y.EffAddr, y.OpValue, y.CycleCount));
    EXPECT_EQ(std::tie(x.FlagN, x.FlagV, x.FlagB, x.FlagD, x.FlagI, x.FlagZ, x.FlagC),
              std::tie(y.FlagN, y.FlagV, y.FlagB, y.FlagD, y.FlagI, y.FlagZ, y.FlagC));
    EXPECT_EQ(std::tie(x.TotalCycles, x.TotalInstructions), std::tie(y.TotalCycles, y.TotalInstructions));
    const Screens &s = from->screens(), &t = to->screens();
    for (int i = 0; i < 3; ++i) {
        const Surface& p = i == 0 ? s.Pant[0] : i == 1 ? s.Pant[1] : s.Sprite;
        const Surface& r = i == 0 ? t.Pant[0] : i == 1 ? t.Pant[1] : t.Sprite;
        EXPECT_TRUE(SamePixels(p, r)) << "picture " << i;
    }
    for (size_t i = 0; i < s.Pat.size(); ++i) EXPECT_TRUE(SamePixels(s.Pat[i], t.Pat[i])) << "tile picture " << i;
    EXPECT_TRUE(s.TileSource == t.TileSource && t.TilesBuilt);
    EXPECT_TRUE(s.DrawnTiles == t.DrawnTiles && s.SavedX == t.SavedX && s.SavedY == t.SavedY);
    EXPECT_EQ(std::memcmp(s.DirtyBlocks, t.DirtyBlocks, sizeof s.DirtyBlocks), 0);
    EXPECT_EQ(std::memcmp(s.DisplayShown, t.DisplayShown, sizeof s.DisplayShown), 0);
    EXPECT_EQ(std::memcmp(s.DisplayOwed, t.DisplayOwed, sizeof s.DisplayOwed), 0);
    EXPECT_TRUE(t.AnyDisplayOwed);
    EXPECT_EQ(std::tie(s.RedrawAll, s.SpritesShown), std::tie(t.RedrawAll, t.SpritesShown));
    EXPECT_EQ(std::tie(to->sequencer().ScanLine, to->sequencer().FrameCounter, to->sequencer().CycleCarry),
              std::make_tuple(200, 3, int16_t{-17}));
    EXPECT_EQ(to->framesCounted(), 4242);
    EXPECT_TRUE(q.Resume);
    EXPECT_FALSE(q.MidBlock);
    // The sequencer's own fields, as the run loop gives them (a stop in the middle of a block).
    SequencerState mid{.Resume = true, .MidBlock = true, .ScanLine = 48, .FrameCounter = 1, .CycleCarry = 300,
                       .StepBudget = -9, .Frames = 7};
    EncodeState({from->machine(), from->screens(), mid}, from->cart().ImageHash, false, raw);
    ASSERT_TRUE(DecodeState(*to, raw, q));
    EXPECT_EQ(std::tie(q.Resume, q.MidBlock, q.ScanLine, q.FrameCounter, q.CycleCarry, q.StepBudget, q.Frames),
              std::tie(mid.Resume, mid.MidBlock, mid.ScanLine, mid.FrameCounter, mid.CycleCarry, mid.StepBudget,
                       mid.Frames));
}

TEST(StateCodec, TilePicturesComeFromTheirSourceBytes) {
    const auto from = Filled(2);
    std::vector<uint8_t> raw;
    EncodeState(*from, false, raw);
    // Loaded over pictures of other bytes: decoded again from the state's. Over pictures of the same bytes:
    // kept as they are (a mark made in them stays, so nothing was decoded).
    const auto to = Filled(3);
    SequencerState q;
    ASSERT_TRUE(DecodeState(*to, raw, q));
    EXPECT_TRUE(SamePixels(to->screens().Pat[5], from->screens().Pat[5]));
    to->screens().Pat[0].SetPoint(0, 0, 0xFF123456u);
    ASSERT_TRUE(DecodeState(*to, raw, q));
    EXPECT_EQ(to->screens().Pat[0].Point(0, 0), 0xFF123456u);
    // A state of tiles never built clears them to their back colour.
    auto fresh = std::make_unique<Console>();
    fresh->cart().RomLoaded = true;
    fresh->cart().ImageHash = Hash(7);
    EncodeState(*fresh, false, raw);
    ASSERT_TRUE(DecodeState(*to, raw, q));
    EXPECT_FALSE(to->screens().TilesBuilt);
    EXPECT_EQ(to->screens().Pat[0].Point(0, 0), to->screens().Pat[0].backColor());
}

TEST(StateCodec, RefusalsLeaveTheConsoleAsItWas) {
    const auto from = Filled(4);
    std::vector<uint8_t> good;
    EncodeState(*from, false, good);
    // Offsets in the raw layout (state_codec.cpp): version at 4, the cartridge's hash from 8, the sequencer's
    // scan line at 40, RegA at 40 + 24 + 12 + 2.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        StateError error;
    } cases[] = {
        {"empty", {}, StateError::NotAState},
        {"another magic", with(0, 'X'), StateError::NotAState},
        {"newer version", with(4, 2), StateError::NewerFormat},
        {"version 0", with(4, 0), StateError::Damaged},
        {"unknown flag", with(6, 0x80), StateError::Damaged},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), StateError::Damaged},
        {"one byte more", longer, StateError::Damaged},
        {"another cartridge", with(8, 0x99), StateError::OtherCartridge},
        {"scan line off the grid", with(40, 12), StateError::Damaged},
        {"a register above 255", with(40 + 24 + 12 + 3, 1), StateError::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto to = Filled(5);
        const auto before = to->machine().CpuMem;
        const Pixel pixel = to->screens().Pant[0].Point(10, 10);
        SequencerState q;
        const LoadResult r = DecodeState(*to, c.bytes, q);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(to->machine().CpuMem == before);
        EXPECT_EQ(to->screens().Pant[0].Point(10, 10), pixel);
        EXPECT_EQ(to->sequencer().ScanLine, 200);
    }
    // A console with no cartridge laid out takes no state.
    Console none;
    SequencerState q;
    EXPECT_EQ(DecodeState(none, good, q).error, StateError::OtherCartridge);
}

TEST(StateFile, HeaderAndPictureComeBackAndEveryCutOrChangedByteIsRefused) {
    auto c = std::make_unique<Console>();
    c->cart().RomLoaded = true;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) c->screens().Pant[0].SetPoint(x, y, 0xFF000000u | static_cast<Pixel>(x * 40 + y) << 16);
    std::vector<uint8_t> raw;
    EncodeState(*c, false, raw);
    StateFileInfo info;
    info.cartridgeName = "game.nes";
    info.cartridge = Hash(7);
    info.frames = 600;
    info.savedAt = 1798848000;
    const std::string file = EncodeStateFile(info, c->screens().Pant[0], raw);
    const std::vector<uint8_t> bytes(file.begin(), file.end());

    StateFileInfo back;
    std::vector<uint8_t> rawBack;
    ASSERT_TRUE(DecodeStateFile(bytes, back, &rawBack));
    EXPECT_EQ(rawBack, raw);
    EXPECT_EQ(std::tie(back.cartridgeName, back.frames, back.savedAt, back.formatVersion),
              std::tie(info.cartridgeName, info.frames, info.savedAt, back.formatVersion));
    EXPECT_EQ(back.programVersion, StateProgramVersion());
    EXPECT_TRUE(back.cartridge == info.cartridge);
    ASSERT_EQ(back.thumbnail.size(), static_cast<size_t>(kThumbWidth * kThumbHeight));
    // Each picture pixel is the mean of a 4 x 4 square of the drawing picture.
    unsigned red = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) red += (c->screens().Pant[0].Point(4 + x, y) >> 16) & 0xFF;
    EXPECT_EQ((back.thumbnail[1] >> 16) & 0xFF, red / 16);

    for (size_t n = 0; n < bytes.size(); n += 1 + n / 7) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        const StateError e = DecodeStateFile(cut, back, &rawBack).error;
        EXPECT_TRUE(e == (n < 8 ? StateError::NotAState : StateError::Damaged)) << "cut at " << n;
    }
    for (size_t at = 10; at < bytes.size(); at += 97) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x01;
        EXPECT_EQ(DecodeStateFile(changed, back, &rawBack).error, StateError::Damaged) << "byte " << at;
    }
}

}  // namespace
}  // namespace lumbra::test
