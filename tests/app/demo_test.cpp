// End-to-end runs of the cartridges built with the program through the headless program, as a user's script runs them: the
// demo game "Block Catch" (demo/*.s) and the two benchmark cartridges built beside it.
//
// What the game does is read back from the program's outputs only: the RAM dump (the game keeps its public
// state at fixed addresses, listed in demo/ram.inc) and the snapshot, which is read back as text by
// matching every 8x8 cell against the cartridge's own background tiles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

// The game's RAM map (demo/ram.inc).
constexpr int kScoreLo = 0x10, kScoreHi = 0x11, kBestLo = 0x12, kBestHi = 0x13, kLives = 0x14, kState = 0x15;
constexpr int kPlayerX = 0x16, kPlayerY = 0x17, kFrameLo = 0x18;
constexpr int kObjY = 0x40, kObjX = 0x48, kObjKind = 0x50, kMaxObj = 8;  // falling things; Y $FF = free slot
constexpr int kKindBomb = 2;
constexpr int kOam = 0x200;  // sprite shadow: sprite 0 is the player's top-left quarter
enum GameState { kTitle = 0, kPlaying = 1, kPaused = 2, kLost = 3, kOver = 4 };
constexpr int kStartX = 120, kStartY = 200;  // where a new game puts the player
constexpr int kMinX = 8, kMaxY = 200;
constexpr const char* kEmptyRow = "~                              ~";  // a wall, 30 blank cells, a wall

std::string CartridgePath(const std::string& name) {
    return (std::filesystem::path(LUMBRA_DEMO_ROM).parent_path() / name).string();
}

// Reads a 256 x 240 snapshot back as 30 rows of 32 characters: each cell becomes the character of the first
// background tile (pattern table 0 of the cartridge) whose four shades it shows exactly. Font tiles sit at
// their ASCII codes; the game's own tiles read as the characters its screen layouts use for them (blank
// reads ' '). A cell matching no tile (a sprite over it, say) reads '?'.
class ScreenReader {
public:
    explicit ScreenReader(const std::vector<uint8_t>& rom) {
        if (rom.size() < 16) return;
        const size_t chr = 16 + 16384 * size_t{rom[4]};
        if (rom.size() < chr + 4096) return;
        for (int t = 0; t < 256; ++t)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const uint8_t lo = rom[chr + 16 * t + r], hi = rom[chr + 16 * t + r + 8];
                    tiles_[t][r * 8 + c] = ((lo >> (7 - c)) & 1) | (((hi >> (7 - c)) & 1) << 1);
                }
        loaded_ = true;
    }
    bool loaded() const { return loaded_; }

    std::vector<std::string> Read(const std::vector<uint8_t>& bmp) const {
        std::vector<std::string> rows(30, std::string(32, '?'));
        if (bmp.size() != kBmpSize) return rows;
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 32; ++col) rows[row][col] = CellChar(bmp, col, row);
        return rows;
    }

private:
    static constexpr size_t kBmpSize = 54 + 256 * 3 * 240;

    // Shade of a pixel as its 2-bit value (white 0 ... black 3), or -1 for any other colour.
    static int Value(const std::vector<uint8_t>& bmp, int x, int y) {
        const uint8_t grey = bmp[54 + size_t(239 - y) * 768 + size_t(x) * 3];  // rows are stored bottom-up
        switch (grey) {
            case 0xFF: return 0;
            case 0xC0: return 1;
            case 0x80: return 2;
            case 0x00: return 3;
            default: return -1;
        }
    }

    char CellChar(const std::vector<uint8_t>& bmp, int col, int row) const {
        int cell[64];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) cell[r * 8 + c] = Value(bmp, col * 8 + c, row * 8 + r);
        for (int t = 0; t < 256; ++t) {
            bool same = true;
            for (int i = 0; i < 64 && same; ++i) same = cell[i] == tiles_[t][i];
            if (same) return TileChar(t);
        }
        return '?';
    }

    static char TileChar(int t) {
        static const char kGameTiles[] = " ~^_*[=]|{}@$&#";  // tiles 0-14, as demo/tiles.inc maps them
        if (t < int(sizeof kGameTiles) - 1) return kGameTiles[t];
        if (t >= 0x20 && t < 0x60) return char(t);
        return ' ';  // the rest of the table is blank
    }

    int tiles_[256][64] = {};
    bool loaded_ = false;
};

struct Outcome {
    ProcessResult process;
    std::vector<uint8_t> ram;
    std::vector<std::string> screen;
    int at(int address) const { return address < int(ram.size()) ? ram[address] : -1; }
    // The score as its four digits, from RAM.
    std::string score() const { return Digits(at(kScoreHi), at(kScoreLo)); }
    std::string best() const { return Digits(at(kBestHi), at(kBestLo)); }
    static std::string Digits(int hi, int lo) {
        const char d[] = {char('0' + (hi >> 4)), char('0' + (hi & 15)), char('0' + (lo >> 4)), char('0' + (lo & 15))};
        return std::string(d, 4);
    }
};

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        LUMBRA_NEEDS_DEMO();
        reader_.emplace(ReadFile(LUMBRA_DEMO_ROM));
        ASSERT_TRUE(reader_->loaded()) << "no demo cartridge at " << LUMBRA_DEMO_ROM;
    }

    // Runs a cartridge for `frames` frames with a pad script and returns its RAM and its screen as text.
    Outcome Play(const std::string& input, long frames, const std::vector<std::string>& extra = {},
                 const std::string& rom = LUMBRA_DEMO_ROM) {
        const std::string ram = dir_.file("ram.bin"), shot = dir_.file("shot.bmp");
        std::filesystem::remove(ram);
        std::filesystem::remove(shot);
        std::vector<std::string> args = {"--headless", rom,        "--home",     dir_.path().string(),
                                         "--frames",   std::to_string(frames), "--dump-ram", ram,
                                         "--snapshot", shot};
        if (!input.empty()) args.insert(args.end(), {"--input", input});
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome o;
        o.process = RunProgram(Lumbra32(), args);
        o.ram = ReadFile(ram);
        o.screen = reader_->Read(ReadFile(shot));
        return o;
    }

    // Runs and expects a clean run: exit 0, no message, a full RAM dump.
    Outcome PlayClean(const std::string& input, long frames, const std::vector<std::string>& extra = {}) {
        Outcome o = Play(input, frames, extra);
        EXPECT_EQ(o.process.status, 0) << o.process.err;
        EXPECT_EQ(o.process.err, "");
        EXPECT_EQ(o.ram.size(), 2048u);
        return o;
    }

    static std::string Screen(const Outcome& o) {
        std::string s;
        for (const auto& row : o.screen) s += row + "\n";
        return s;
    }

    TempDir dir_;
    std::optional<ScreenReader> reader_;
};

// Start pressed for one frame at frame 30, when the title is up.
const std::string kStart = "0:-,30:S,31:-";

TEST_F(DemoTest, BothStartPathsShowTheTitleScreen) {
    const struct {
        const char* name;
        std::vector<std::string> extra;
    } paths[] = {{"start-up BRK through $FFFE", {}}, {"reset vector $FFFC", {"--reset-vector"}}};
    std::vector<std::string> first;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        const Outcome o = PlayClean("", 20, p.extra);
        EXPECT_EQ(o.at(kState), kTitle);
        ASSERT_EQ(o.screen.size(), 30u);
        EXPECT_EQ(o.screen[0], std::string(32, '~')) << Screen(o);
        EXPECT_EQ(o.screen[2], "~     @@  @   @@@ @@@ @ @      ~") << Screen(o);  // "BLOCK" in big letters
        EXPECT_EQ(o.screen[8], "~     @@@ @@@ @@@ @@@ @ @      ~") << Screen(o);  // "CATCH"
        EXPECT_NE(o.screen[14].find("#  BLOCK      +1 POINT"), std::string::npos) << Screen(o);
        EXPECT_NE(o.screen[25].find("PRESS START"), std::string::npos) << Screen(o);
        EXPECT_NE(o.screen[27].find("HI 0000"), std::string::npos) << Screen(o);
        EXPECT_EQ(o.screen[29], std::string(32, '~'));
        if (first.empty()) {
            first = o.screen;
        } else {
            EXPECT_EQ(o.screen, first) << "both ways in show the same title";
        }
    }
}

TEST_F(DemoTest, PressStartBlinksOnTheTitle) {
    // The prompt is shown and blanked in turn every 32 frames; nothing else on the title changes.
    const Outcome shown = PlayClean("", 20), blank = PlayClean("", 50);
    EXPECT_NE(shown.screen[25].find("PRESS START"), std::string::npos) << Screen(shown);
    EXPECT_EQ(blank.screen[25], kEmptyRow) << Screen(blank);
    for (int row = 0; row < 30; ++row) {
        if (row == 25) continue;
        EXPECT_EQ(shown.screen[row], blank.screen[row]) << "row " << row;
    }
}

TEST_F(DemoTest, StartShowsThePlayingField) {
    const Outcome o = PlayClean(kStart, 60);
    EXPECT_EQ(o.at(kState), kPlaying);
    EXPECT_EQ(o.score(), "0000");
    EXPECT_EQ(o.at(kLives), 3);
    EXPECT_EQ(o.at(kPlayerX), kStartX);
    EXPECT_EQ(o.at(kPlayerY), kStartY);
    EXPECT_EQ(o.screen[1], "~ SCORE 0000        HI 0000 ***~") << Screen(o);
    EXPECT_EQ(o.screen[2], std::string(32, '~'));
    EXPECT_EQ(o.screen[10], kEmptyRow) << Screen(o);
    EXPECT_EQ(o.screen[27], std::string(32, '^'));
    EXPECT_EQ(o.screen[29], std::string(32, '_'));
    // The player's four sprites, facing right, stand on the ground in the middle.
    EXPECT_EQ(o.at(kOam + 0), kStartY);
    EXPECT_EQ(o.at(kOam + 3), kStartX);
    EXPECT_EQ(o.at(kOam + 2), 0x00);
    EXPECT_NE(o.screen[25].substr(15, 2), "  ") << "the player covers cells (15..16, 25)\n" << Screen(o);
}

TEST_F(DemoTest, ArrowsSteerThePlayerAndABChangeItsSpeed) {
    // Keys held from frame 40 for `frames` frames (the game reads the pad once a frame).
    const struct {
        const char* keys;
        int frames;
        int x, y;      // where the player ends
        int attribute; // of its sprites: bit 6 mirrors it when it faces left
    } cases[] = {
        {"R", 30, kStartX + 60, kStartY, 0x00},    // two pixels a frame
        {"L", 30, kStartX - 60, kStartY, 0x40},
        {"ZR", 20, kStartX + 80, kStartY, 0x00},   // A: dash, four pixels a frame
        {"XL", 30, kStartX - 30, kStartY, 0x40},   // B: slow, one pixel a frame
        {"U", 20, kStartX, kStartY - 40, 0x00},    // up from the ground...
        {"D", 20, kStartX, kMaxY, 0x00},           // ...but not below it
        {"ZL", 60, kMinX, kStartY, 0x40},          // the wall stops it
        {"A", 20, kStartX, kStartY, 0x00},         // Select does nothing in play
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string keys = std::string(",40:") + c.keys + "," + std::to_string(40 + c.frames) + ":-";
        const Outcome o = PlayClean(kStart + keys, 40 + c.frames + 5);
        ASSERT_EQ(o.at(kState), kPlaying);
        EXPECT_EQ(o.at(kPlayerX), c.x);
        EXPECT_EQ(o.at(kPlayerY), c.y);
        EXPECT_EQ(o.at(kOam + 2), c.attribute);
    }
}

TEST_F(DemoTest, StartPausesAndResumesTheGame) {
    const std::string pause = kStart + ",150:S,151:-";
    const Outcome early = PlayClean(pause, 200), late = PlayClean(pause, 260);
    for (const Outcome* o : {&early, &late}) {
        EXPECT_EQ(o->at(kState), kPaused);
        EXPECT_EQ(o->screen[1].substr(13, 5), "PAUSE") << Screen(*o);
    }
    // Time runs on, the field stands still.
    EXPECT_NE(early.at(kFrameLo), late.at(kFrameLo));
    for (int i = 0; i < kMaxObj; ++i) {
        EXPECT_EQ(early.at(kObjY + i), late.at(kObjY + i)) << "slot " << i;
        EXPECT_EQ(early.at(kObjX + i), late.at(kObjX + i)) << "slot " << i;
    }
    int falling = 0;
    for (int i = 0; i < kMaxObj; ++i) falling += early.at(kObjY + i) != 0xFF;
    EXPECT_GT(falling, 0) << "something was falling when the game paused";

    const Outcome resumed = PlayClean(pause + ",300:S,301:-", 320);
    EXPECT_EQ(resumed.at(kState), kPlaying);
    EXPECT_EQ(resumed.screen[1], "~ SCORE " + resumed.score() + "        HI 0000 " +
                                     std::string(size_t(resumed.at(kLives)), '*') +
                                     std::string(size_t(3 - resumed.at(kLives)), ' ') + "~")
        << Screen(resumed);
}

TEST_F(DemoTest, CatchingABlockScoresAndTheBestScoreReachesTheTitle) {
    // Find a block (or gem) high on its way down, looking every 32 frames; then steer under it and wait.
    long seen = 0;
    int x = -1;
    for (long frame = 100; frame <= 420 && x < 0; frame += 32) {
        const Outcome o = PlayClean(kStart, frame);
        for (int i = 0; i < kMaxObj && x < 0; ++i) {
            if (o.at(kObjY + i) != 0xFF && o.at(kObjY + i) < 120 && o.at(kObjKind + i) != kKindBomb) {
                seen = frame;
                x = o.at(kObjX + i);
            }
        }
    }
    ASSERT_GE(x, 0) << "no block fell in the first 420 frames";
    const int centre = x + 4, from = kStartX + 8;
    const long frames = std::abs(centre - from) / 2;  // two pixels a frame
    std::string script = kStart;
    if (frames > 0) {
        script += "," + std::to_string(seen) + ":" + (centre > from ? "R" : "L") + "," +
                  std::to_string(seen + frames) + ":-";
    }
    const Outcome caught = PlayClean(script, seen + 200);
    ASSERT_EQ(caught.at(kState), kPlaying) << Screen(caught);
    EXPECT_NE(caught.score(), "0000");
    EXPECT_EQ(caught.screen[1].substr(0, 12), "~ SCORE " + caught.score()) << Screen(caught);

    // Standing still from then on, the lives run out: the game-over box shows the final score, and Start
    // goes back to the title, which shows it as the best score.
    const long overAt = seen + 2000;
    const Outcome over = PlayClean(script, overAt);
    ASSERT_EQ(over.at(kState), kOver) << Screen(over);
    EXPECT_EQ(over.at(kLives), 0);
    EXPECT_EQ(over.best(), over.score());
    EXPECT_EQ(over.screen[12].substr(8, 16), "|  GAME  OVER  |") << Screen(over);
    EXPECT_EQ(over.screen[14].substr(8, 16), "|  SCORE " + over.score() + "  |") << Screen(over);
    EXPECT_NE(over.screen[1].find("HI " + over.score()), std::string::npos) << Screen(over);

    const std::string back = script + "," + std::to_string(overAt) + ":S," + std::to_string(overAt + 1) + ":-";
    const Outcome title = PlayClean(back, overAt + 10);
    EXPECT_EQ(title.at(kState), kTitle);
    EXPECT_EQ(title.best(), over.score());
    EXPECT_NE(title.screen[27].find("HI " + over.score()), std::string::npos) << Screen(title);
}

// A long scripted session: every button, games started, paused, lost and restarted, again and again.
std::string LongSessionScript(long frames) {
    static const char* const kKeys[] = {"S", "-", "R",  "ZL", "-", "XU", "D", "ZR", "S", "L",
                                        "-", "S", "UR", "A",  "X", "-",  "ZXASUDLR", "-", "DL", "R"};
    std::string script;
    int k = 0;
    for (long f = 0; f < frames; f += 37) {
        if (!script.empty()) script += ",";
        script += std::to_string(f) + ":" + kKeys[k];
        k = (k + 1) % int(std::size(kKeys));
    }
    return script;
}

// The sanitizer build runs the program several times slower (about 22 s for this session instead of 3.5 s);
// there the session is cut to 10,000 frames, which still goes through many games, so the suite stays quick.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kLongSession = 10000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kLongSession = 10000;
#else
constexpr long kLongSession = 100000;
#endif
#else
constexpr long kLongSession = 100000;
#endif

TEST_F(DemoTest, AHundredThousandFramesOfPlayEndWithoutAMessage) {
    constexpr long kFrames = kLongSession;
    const Outcome o = PlayClean(LongSessionScript(kFrames), kFrames);
    ASSERT_EQ(o.ram.size(), 2048u);
    EXPECT_LE(o.at(kState), kOver);
    EXPECT_LE(o.at(kLives), 3);
    for (int a : {kScoreLo, kScoreHi, kBestLo, kBestHi}) {
        EXPECT_LE(o.at(a) >> 4, 9) << "BCD digit at $" << std::hex << a;
        EXPECT_LE(o.at(a) & 15, 9) << "BCD digit at $" << std::hex << a;
    }
    EXPECT_GE(o.at(kPlayerX), kMinX);
    EXPECT_LE(o.at(kPlayerY), kMaxY);
    EXPECT_NE(o.best(), "0000") << "the session scored at least once";
}

TEST_F(DemoTest, BenchmarkCartridges) {
    // bench_still: one full screen, never changing. bench_busy: every cell's tile moves on each frame.
    const Outcome still1 = Play("", 40, {}, CartridgePath("bench_still.nes"));
    const Outcome still2 = Play("", 47, {}, CartridgePath("bench_still.nes"));
    const Outcome busy1 = Play("", 40, {}, CartridgePath("bench_busy.nes"));
    const Outcome busy2 = Play("", 41, {}, CartridgePath("bench_busy.nes"));
    for (const Outcome* o : {&still1, &still2, &busy1, &busy2}) {
        EXPECT_EQ(o->process.status, 0) << o->process.err;
        EXPECT_EQ(o->process.err, "");
    }
    // Cell n shows tile n (mod 256), so the digits and letters appear where their codes fall.
    EXPECT_EQ(still1.screen[1].substr(16, 10), "0123456789") << Screen(still1);
    EXPECT_EQ(still1.screen[2].substr(1, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ") << Screen(still1);
    EXPECT_EQ(still1.screen, still2.screen);
    // On the busy screen the same text has moved on by one cell per frame.
    auto digitsAt = [](const Outcome& o) {
        std::string cells;
        for (const auto& row : o.screen) cells += row;
        const auto at = cells.find("0123456789");
        return at == std::string::npos ? -1L : long(at);
    };
    ASSERT_GE(digitsAt(busy1), 0) << Screen(busy1);
    ASSERT_GE(digitsAt(busy2), 0) << Screen(busy2);
    EXPECT_EQ((digitsAt(busy1) - digitsAt(busy2) + 256) % 256, 1);
}

}  // namespace
}  // namespace lumbra::test
