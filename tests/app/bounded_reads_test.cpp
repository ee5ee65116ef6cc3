// Files far larger than anything the program reads, under a memory limit: each is refused or reported in
// one line, never an abort; and a cartridge's name reaches the terminal escaped.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures.h"
#include "process.h"

namespace fs = std::filesystem;

namespace lumbra::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr uintmax_t kGiB = uintmax_t{1} << 30;

// Runs the program with its address space limited to 256 MB (the plain run needs less than 100 MB).
ProcessResult RunLimited(const std::vector<std::string>& args) {
    struct rlimit saved {};
    EXPECT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 256u << 20;
    EXPECT_EQ(::setrlimit(RLIMIT_AS, &small), 0);
    ProcessResult r = RunProgram(Lumbra32(), args);
    ::setrlimit(RLIMIT_AS, &saved);
    return r;
}

class BoundedReads : public ::testing::Test {
protected:
    void SetUp() override {
        // The sanitizers reserve terabytes of address space, so no limit can be set under them.
        if (kAddressSanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
        PrgBuilder prg;
        prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
        rom = dir.Write("t.nes", MakeInes(prg.bytes(), std::vector<uint8_t>(8192, 0)));
    }
    // A file of 1 GiB that takes no room on the disk: head, then zeros.
    std::string Sparse(const std::string& name, const std::vector<uint8_t>& head = {}) {
        const std::string path = dir.Write(name, head);
        fs::resize_file(path, kGiB);
        return path;
    }
    std::vector<std::string> Args(std::vector<std::string> more) {
        more.insert(more.begin(), {"--headless", rom, "--home", dir.path().string(), "--frames", "2"});
        return more;
    }
    TempDir dir;
    std::string rom;
};

TEST_F(BoundedReads, AGoldenTraceLineIsReadUpTo4096Bytes) {
    const auto r = RunLimited(Args({"--compare-trace", Sparse("golden.txt")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: golden trace line 1 is longer than 4096 bytes\n");
}

TEST_F(BoundedReads, ABmpHeaderIsCheckedAgainstTheFileLengthBeforeAnythingIsAllocated) {
    // A valid 16384 x 16384 32-bit header: its pixels need 54 bytes more than the 1 GiB file has.
    std::vector<uint8_t> head(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    head[0] = 'B';
    head[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, 16384);
    put32(22, 16384);
    head[26] = 1;
    head[28] = 32;
    const std::string bmp = Sparse("want.bmp", head);
    const auto r = RunLimited(Args({"--expect-snapshot", bmp}));
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "lumbra32: " + bmp + ": BMP file is truncated (its header says 16384x16384 pixels)\n");
}

TEST_F(BoundedReads, AnAllocationThatFailsIsOneLineAndStatus1) {
    // A pad script file of 1 GiB of NUL bytes is read whole; the limit runs out first.
    std::string script = "@";
    script += Sparse("keys.txt");
    const auto r = RunLimited(Args({"--input", script}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: out of memory (a file given may be too large to read)\n");
}

TEST(EscapedNames, TheCartridgesNameInTheHeadlessMessagesIsEscaped) {
    TempDir dir;
    const std::string name = dir.file("a\x1b[2J\x07.nes");
    const auto r = RunProgram(Lumbra32(), {"--headless", name, "--home", dir.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(a\\x1b[2J\\x07.nes)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lumbra::test
