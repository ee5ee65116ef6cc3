// The iNES loader: file shapes, the faults of opening and reading, and what a rejected file leaves behind.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/cartridge.h"
#include "fixtures.h"
#include "fresh_machine.h"

namespace lumbra {
namespace {

using test::TempDir;


std::vector<uint8_t> Header(const char* sig, uint8_t marker, uint8_t prg, uint8_t chr, uint8_t f6 = 0,
                            uint8_t f7 = 0) {
    std::vector<uint8_t> h = {uint8_t(sig[0]), uint8_t(sig[1]), uint8_t(sig[2]), marker, prg, chr, f6, f7,
                              'r', 'e', 's', 'e', 'r', 'v', 'e', 'd'};
    return h;
}

// Page data whose every byte says where it came from in the file.
std::vector<uint8_t> Body(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return b;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ShapeCase {
    const char* name;
    std::vector<uint8_t> file;
    RomRead result;
    int32_t romSize;
    size_t bodyBytesPresent;  // how many bytes of Body() follow the header in the file
};

class LoadRomShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LoadRomShape, ReadsHeaderAndDataFromOffset16) {
    const ShapeCase& c = GetParam();
    TempDir dir;
    Cartridge cart;
    cart.RomLoaded = true;  // an earlier image stays "loaded" whatever the loader finds
    cart.RomData.assign(100, 0xEE);

    EXPECT_EQ(LoadRom(cart, dir.Write("rom.nes", c.file)), c.result);
    EXPECT_TRUE(cart.RomLoaded);
    EXPECT_EQ(cart.RomSize, c.romSize);
    ASSERT_EQ(cart.RomData.size(), static_cast<size_t>(c.romSize));

    // The header fields as the file holds them (zeros for what a short file lacks), in file order.
    uint8_t h[16] = {};
    if (!c.file.empty()) std::memcpy(h, c.file.data(), std::min<size_t>(16, c.file.size()));
    EXPECT_EQ(std::string(cart.Header.Signature, 3), std::string(reinterpret_cast<char*>(h), 3));
    EXPECT_EQ(cart.Header.Marker, h[3]);
    EXPECT_EQ(cart.Header.PrgPages, h[4]);
    EXPECT_EQ(cart.Header.ChrPages, h[5]);
    EXPECT_EQ(cart.Header.Flags6, h[6]);
    EXPECT_EQ(cart.Header.Flags7, h[7]);
    EXPECT_EQ(std::string(cart.Header.Reserved, 8), std::string(reinterpret_cast<char*>(h) + 8, 8));

    // The data is whatever follows the header, then zeros where the file ends early.
    const std::vector<uint8_t> body = Body(c.bodyBytesPresent);
    for (size_t i = 0; i < cart.RomData.size(); ++i) {
        const uint8_t want = i < body.size() ? body[i] : 0;
        ASSERT_EQ(cart.RomData[i], want) << "byte " << i;
    }
}

constexpr int32_t k11 = 24576;  // one PRG and one CHR page

INSTANTIATE_TEST_SUITE_P(
    Shapes, LoadRomShape,
    ::testing::Values(
        ShapeCase{"OnePrgOneChr", Concat(Header("NES", 26, 1, 1), Body(k11)), RomRead::Loaded, k11, k11},
        ShapeCase{"TwoPrgTwoChr", Concat(Header("NES", 26, 2, 2), Body(49152)), RomRead::Loaded, 49152, 49152},
        ShapeCase{"LowerCaseSignature", Concat(Header("nes", 26, 1, 1), Body(k11)), RomRead::NotInes, k11, k11},
        ShapeCase{"MarkerNot26", Concat(Header("NES", 27, 1, 1), Body(k11)), RomRead::NotInes, k11, k11},
        ShapeCase{"NoPages", Header("NES", 26, 0, 0), RomRead::Loaded, 0, 0},
        // 255 and 255 pages: the whole buffer exists (zero past the short file) before the header is judged.
        ShapeCase{"MaxPagesShortFile", Concat(Header("NES", 26, 255, 255), Body(1000)), RomRead::Loaded, 6266880, 1000},
        // A trainer is not skipped: its 512 bytes come first and the last 512 bytes of the file are not read.
        ShapeCase{"TrainerFlag", Concat(Header("NES", 26, 1, 1, 0x04), Body(k11 + 512)), RomRead::Loaded, k11, k11},
        // The mapper number is not consulted.
        ShapeCase{"AnyMapper", Concat(Header("NES", 26, 1, 1, 0xF1, 0xE0), Body(k11)), RomRead::Loaded, k11, k11},
        ShapeCase{"LongerThanItsPages", Concat(Header("NES", 26, 1, 0), Body(20000)), RomRead::Loaded, 16384, 16384},
        ShapeCase{"EmptyFile", {}, RomRead::NotInes, 0, 0},
        ShapeCase{"OnlySignatureAndMarker", {'N', 'E', 'S', 26}, RomRead::Loaded, 0, 0},
        // "hello\n" names 111 PRG and 10 CHR pages: the whole buffer is made before the text is turned down.
        ShapeCase{"TextFile", {'h', 'e', 'l', 'l', 'o', '\n'}, RomRead::NotInes, (10 + 2 * 111) * 8192, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    std::string (*path)(const TempDir&);
};

class LoadRomFault : public ::testing::TestWithParam<FaultCase> {};

// Root reads any file whatever its permission bits, so an unreadable file is made as a directory
// where the file should be and as a path under a regular file.
TEST_P(LoadRomFault, IsUnreadableAndLeavesTheCartridgeAlone) {
    TempDir dir;
    Cartridge cart;
    cart.Header.PrgPages = 1;
    cart.RomSize = 5;
    cart.RomData = {1, 2, 3, 4, 5};
    cart.RomLoaded = true;

    EXPECT_EQ(LoadRom(cart, GetParam().path(dir)), RomRead::Unreadable);
    EXPECT_TRUE(cart.RomLoaded);
    EXPECT_EQ(cart.RomSize, 5);
    EXPECT_EQ(cart.RomData, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cart.Header.PrgPages, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoadRomFault,
    ::testing::Values(FaultCase{"MissingFile", [](const TempDir& d) { return d.file("absent.nes"); }},
                      FaultCase{"Directory",
                                [](const TempDir& d) {
                                    std::filesystem::create_directory(d.path() / "game.nes");
                                    return d.file("game.nes");
                                }},
                      FaultCase{"PathUnderRegularFile",
                                [](const TempDir& d) { return d.Write("plain", {1, 2, 3}) + "/game.nes"; }},
                      FaultCase{"EmptyPath", [](const TempDir&) { return std::string(); }},
                      // Not regular files: refused at once. Opening a FIFO with no writer used to wait for ever.
                      FaultCase{"Fifo",
                                [](const TempDir& d) {
                                    ::mkfifo(d.file("game.nes").c_str(), 0600);
                                    return d.file("game.nes");
                                }},
                      FaultCase{"Socket",
                                [](const TempDir& d) {
                                    const std::string path = d.file("game.nes");
                                    sockaddr_un address{};
                                    address.sun_family = AF_UNIX;
                                    path.copy(address.sun_path, sizeof address.sun_path - 1);
                                    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
                                    ::close(s);  // the name stays in the folder
                                    return path;
                                }},
                      FaultCase{"Device", [](const TempDir&) { return std::string("/dev/zero"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRom, RejectedFileLeavesAnEarlierLayoutInMemory) {
    TempDir dir;
    auto m = test::MakeMachine();
    Cartridge cart;
    ASSERT_EQ(LoadRom(cart, dir.Write("good.nes", Concat(Header("NES", 26, 1, 1), Body(k11)))), RomRead::Loaded);
    ASSERT_EQ(SetupMapper0(cart, *m), std::nullopt);
    ASSERT_TRUE(cart.RomLoaded);
    const auto cpu = m->CpuMem;
    const auto ppu = m->PpuMem;

    EXPECT_EQ(LoadRom(cart, dir.Write("bad.nes", Concat(Header("NES", 27, 2, 2), Body(100)))), RomRead::NotInes);
    EXPECT_EQ(LoadRom(cart, dir.file("missing.nes")), RomRead::Unreadable);
    EXPECT_EQ(m->CpuMem, cpu);
    EXPECT_EQ(m->PpuMem, ppu);
    EXPECT_TRUE(cart.RomLoaded);
}

}  // namespace
}  // namespace lumbra
