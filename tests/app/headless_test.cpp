// The headless program as a user's script runs it: a child process with files in and out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "fixtures.h"
#include "process.h"

namespace lumbra::test {
namespace {

// Each test gets its own fixture object and so its own folder, which serves as the cartridge's
// place, the output folder and the --home of the child process.
class HeadlessTest : public ::testing::Test {
protected:
    // Adds --headless in front and --home at the end, so the child looks for its settings in the
    // test's folder and not in those of the user running the suite. Tests that need another home,
    // or bare arguments, call RunProgram themselves.
    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless"});
        args.insert(args.end(), {"--home", dir.path().string()});
        return RunProgram(Lumbra32(), args);
    }
    // Writes the cartridge under one fixed name and returns its path, so a test holds one such
    // cartridge at a time. The default tile data is a full 8 KB of zeros, since a cartridge with 0
    // CHR pages is refused.
    std::string Rom(const PrgBuilder& prg, std::vector<uint8_t> chr = std::vector<uint8_t>(8192, 0)) {
        return dir.Write("t.nes", MakeInes(prg.bytes(), chr));
    }
    TempDir dir;
};

TEST_F(HeadlessTest, RunsFramesAndWritesRamAndSnapshot) {
    // Turns the background on, writes tile 1 (solid dark) into the top-left name-table cell,
    // stores $42 at $0300 and idles.
    PrgBuilder prg;
    // The rows before the jump take 10 + 5 + 5 + 5 = 25 bytes, so the jump sits at $C019 and
    // targets itself. Adding or removing an instruction means changing that address too.
    prg.At(0xC000, {0xA9, 0x20, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20,  // $2006 = $20, $00
                    0xA9, 0x01, 0x8D, 0x07, 0x20,                                // $2007 = 1
                    0xA9, 0x08, 0x8D, 0x01, 0x20,                                // $2001 = 8 (background on)
                    0xA9, 0x42, 0x8D, 0x00, 0x03,                                // $0300 = $42
                    0x4C, 0x19, 0xC0});
    prg.Brk(0xC000);
    std::vector<uint8_t> chr(8192, 0);
    // A tile takes 16 bytes, 8 for each bit plane, so tile 1 is bytes 16 to 31.
    for (int i = 16; i < 32; ++i) chr[i] = 0xFF;  // tile 1: both planes set, value 3 = black
    const std::string ram = dir.file("ram.bin"), shot = dir.file("shot.bmp");
    const auto r = Run({Rom(prg, chr), "--frames", "5", "--dump-ram", ram, "--snapshot", shot});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto bytes = ReadFile(ram);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes[0x300], 0x42);
    const auto bmp = ReadFile(shot);
    // A 54-byte header, then 240 rows of 256 pixels at 3 bytes each: 184374 bytes. A row is 768
    // bytes, already a multiple of four, so the format adds no padding.
    ASSERT_EQ(bmp.size(), 54u + 256 * 3 * 240);
    // Bottom-up rows: the top-left pixel is in the last row of the file; tile 1 is black, tile 0 white.
    const size_t top = 54 + 239 * 256 * 3;
    EXPECT_EQ(bmp[top], 0x00);
    // Eight pixels to the right is the first pixel of the next cell, which still shows tile 0.
    // This proves that the tile was drawn in its own cell only, and not that the whole picture is
    // black.
    EXPECT_EQ(bmp[top + 8 * 3], 0xFF);
}

TEST_F(HeadlessTest, FailedOpenShowsBothMessagesAndExitsWith2) {
    // The two cases differ in their first line: a file that cannot be opened adds a message of its
    // own, while one that opens but is no cartridge gets only the other two.
    const struct {
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"missing.nes",
         {"Sorry: There is some fault trying to open the ROM",
          "Sorry: There's some fault trying to open this ROM (missing.nes), please check the path and the file "
          "itself.",
          "Lumbra32: You must load a ROM First !!!"}},
        {"text.nes",
         {"Sorry: There's some fault trying to open this ROM (text.nes), please check the path and the file itself.",
          "Lumbra32: You must load a ROM First !!!"}},
    };
    dir.WriteText("text.nes", "not a cartridge at all");
    for (const auto& c : cases) {
        const auto r = Run({dir.file(c.file), "--frames", "1"});
        EXPECT_EQ(r.status, 2);
        std::string expected;
        for (const auto& l : c.lines) expected += l + "\n";
        // The whole of stderr is compared, so an extra line, a missing one or a changed order
        // fails the test.
        EXPECT_EQ(r.err, expected);
    }
}

TEST_F(HeadlessTest, RefusedLayoutExitsWith2) {
    const auto r = RunProgram(Lumbra32(), {"--headless", dir.Write("big.nes", MakeInes(std::vector<uint8_t>(3 * 16384),
                                                                                          {}, 3, 0)),
                                           "--home", dir.path().string()});
    EXPECT_EQ(r.status, 2);
    // The header declares 3 PRG pages and 0 CHR pages, and either would be refused; only the PRG
    // count is reported.
    EXPECT_EQ(r.err,
              "God Damn !...: Lumbra 32 don't know how to handle ROMs of Mapper 0 with 3 PRG pages !\n"
              "Lumbra32: You must load a ROM First !!!\n");
}

TEST_F(HeadlessTest, UndefinedOpcodeEndsWithItsMessageAndStatus3) {
    PrgBuilder prg;
    // A NOP comes first, so the undefined opcode is met after an instruction has run. It ends the
    // program well before the 10 frames are over.
    prg.At(0xC000, {0xEA, 0x02}).Brk(0xC000);
    const auto r = Run({Rom(prg), "--frames", "10"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "Lumbra 32: Oh my god ! O opcode: 2 was not yet emulated and doen't work with this version of Lumbra 32 "
              "...\n");
}

TEST_F(HeadlessTest, TraceWritesOneLinePerInstructionBeforeItRuns) {
    // Started at $C000 by --pc: LDX #$02, DEX, BNE back to the DEX, then the $02 that ends the program.
    PrgBuilder prg;
    // The branch offset $FD is -3, counted from the next instruction at $C005, which gives $C002,
    // the DEX. X starts at 2, so the branch is taken once and then falls through.
    prg.At(0xC000, {0xA2, 0x02, 0xCA, 0xD0, 0xFD, 0x02});
    const std::string trace = dir.file("trace.txt");
    // No --frames is needed, because the $02 at $C005 ends the run.
    const auto r = Run({Rom(prg), "--pc", "C000", "--trace", trace});
    EXPECT_EQ(r.status, 3);
    const auto bytes = ReadFile(trace);
    const std::string text(bytes.begin(), bytes.end());
    // Registers and cycles are those before the instruction: X is still 00 on the LDX line and 02
    // on the next. The taken branch adds 3 cycles (5 to 8), the one not taken 2 (10 to 12). P
    // becomes 02, the zero flag, once DEX reaches 0. The undefined opcode has its line as well,
    // since the line is written before execution fails.
    EXPECT_EQ(text,
              "C000  A2 02     LDX #$2        A:00 X:00 Y:00 P:00 SP:00 CYC:0\n"
              "C002  CA        DEX            A:00 X:02 Y:00 P:00 SP:00 CYC:3\n"
              "C003  D0 FD     BNE $C002      A:00 X:01 Y:00 P:00 SP:00 CYC:5\n"
              "C002  CA        DEX            A:00 X:01 Y:00 P:00 SP:00 CYC:8\n"
              "C003  D0 FD     BNE $C002      A:00 X:00 Y:00 P:02 SP:00 CYC:10\n"
              "C005  02        ---            A:00 X:00 Y:00 P:02 SP:00 CYC:12\n");
}

TEST_F(HeadlessTest, BadUsageExitsWith64) {
    // In turn: no cartridge, a frame count that is no number, an unknown option, a letter that is
    // no pad key, and an address of five hex digits. The file a.nes does not exist, yet the status
    // is 64 and not 2, so the arguments are judged before the cartridge is opened.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--headless"}, {"--headless", "a.nes", "--frames", "x"}, {"--headless", "a.nes", "--bogus"},
             {"--headless", "a.nes", "--input", "5:Q"}, {"--headless", "a.nes", "--pc", "12345"}}) {
        const auto r = RunProgram(Lumbra32(), args);
        EXPECT_EQ(r.status, 64) << args.back();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("lumbra32: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    const auto help = RunProgram(Lumbra32(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(HeadlessTest, BenchPrintsTheMeasurementLine) {
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const auto r = Run({Rom(prg), "--frames", "60", "--bench"});
    EXPECT_EQ(r.status, 0);
    // The seconds and the rates differ from run to run, so only the frame count and the labels are
    // checked.
    EXPECT_EQ(r.out.rfind("frames: 60  seconds: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  instructions: "), std::string::npos);
    EXPECT_NE(r.out.find("  mips: "), std::string::npos);
}

TEST_F(HeadlessTest, AnOutputThatCannotBeWrittenIsNamedAndGivesStatus1) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string rom = Rom(prg);
    // Each output alone: the trace's buffered lines fail at its close; the others at their write.
    for (const char* option : {"--trace", "--dump-ram", "--snapshot"}) {
        // Every write to /dev/full fails as on a full disk, although opening it succeeds.
        const auto r = Run({rom, "--frames", "3", option, "/dev/full"});
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "lumbra32: cannot write /dev/full\n") << option;
    }
    // A run that ends on a fatal message still reports its lost trace, and keeps the fatal status.
    PrgBuilder bad;
    bad.At(0xC000, {0xEA, 0x02}).Brk(0xC000);
    const auto r = Run({Rom(bad), "--trace", "/dev/full"});
    EXPECT_EQ(r.status, 3);
    // Searched for and not compared whole, because stderr also holds the message of the undefined
    // opcode.
    EXPECT_NE(r.err.find("lumbra32: cannot write /dev/full\n"), std::string::npos) << r.err;
}

TEST_F(HeadlessTest, AFailedDumpLeavesNoFileAndAnEarlierOneWhole) {
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string rom = Rom(prg);
    // A name in a missing folder, and one whose folder is a plain file: nothing may appear anywhere.
    dir.WriteText("plain", "x");
    // Both outputs are bad on purpose: the failed dump must not keep the snapshot from being tried
    // and reported, and the messages come in that order.
    const auto r = Run({rom, "--frames", "1", "--dump-ram", dir.file("none/ram.bin"), "--snapshot",
                        dir.file("plain/shot.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lumbra32: cannot write " + dir.file("none/ram.bin") + "\nlumbra32: cannot write " +
                         dir.file("plain/shot.bmp") + "\n");
    // A disk that fills up midway, made with a file-size limit the child inherits (root ignores permissions):
    // the dump and the snapshot fail at their writes and leave no part behind.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // 1000 bytes is less than the 2048 of the dump and the 184374 of the snapshot, so both writes
    // run into the limit. The cartridge is written before this, as the limit binds the test
    // process too.
    small.rlim_cur = 1000;
    // By default this signal kills the process that exceeds the limit. An ignored signal stays
    // ignored across exec, so the child sees a failed write and can report it.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);  // inherited: the write fails with EFBIG instead
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto full = Run({rom, "--frames", "1", "--dump-ram", dir.file("full.bin"), "--snapshot", dir.file("full.bmp")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handling belong to the whole test process, so both are put back before
    // anything else runs.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "lumbra32: cannot write " + dir.file("full.bin") + "\nlumbra32: cannot write " +
                            dir.file("full.bmp") + "\n");
    // An earlier dump that cannot be replaced (no write permission) keeps its bytes.
    const std::string old = dir.WriteText("ram.bin", "earlier");
    ASSERT_EQ(::chmod(old.c_str(), 0444), 0);
    EXPECT_EQ(Run({rom, "--frames", "1", "--dump-ram", old}).status, 1);
    const auto bytes = ReadFile(old);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // No full.bin, no full.bmp, no temporary file and no settings file may remain. The names are
    // sorted because a directory is listed in no fixed order.
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "ram.bin", "t.nes"}));
}

TEST_F(HeadlessTest, ACartridgeThatIsNoRegularFileFailsAtOnce) {
    // A FIFO with no writer used to block the open for ever; the child is killed after 20 s if it hangs.
    const std::string fifo = dir.file("pipe.nes");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Three ways to be no regular file: a pipe that blocks the opener, a device that never reaches
    // its end, and a folder.
    for (const std::string& rom : {fifo, std::string("/dev/zero"), dir.path().string()}) {
        const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--home", dir.path().string()}, 20);
        EXPECT_EQ(r.status, 2) << rom;
        // Only the first line is compared, since the next one names the file and so differs for
        // each case.
        EXPECT_EQ(r.err.rfind("Sorry: There is some fault trying to open the ROM\n", 0), 0u) << r.err;
    }
}

TEST_F(HeadlessTest, AHomeThatCannotExistReadsAsNoSettings) {
    PrgBuilder prg;
    prg.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string rom = Rom(prg);
    // The first name is longer than the 255 bytes common file systems allow, the second has a
    // missing parent. The errors differ (ENAMETOOLONG and ENOENT), but ReadWhole reports both as
    // Missing. Run is not used here because it would add a --home of its own.
    for (const std::string& home : {dir.file(std::string(300, 'h')), dir.file("missing/folder")}) {
        const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--frames", "2", "--home", home});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

// Bad cartridges as a user hands them over: what the program says and how it ends.
TEST_F(HeadlessTest, BadCartridgesEndAsTheUserIsTold) {
    const std::string openFault = "Sorry: There is some fault trying to open the ROM\n";
    // Takes the bare file name: the program is started with a full path but names only its last
    // part in the message.
    const auto refused = [](const std::string& name) {
        return "Sorry: There's some fault trying to open this ROM (" + name +
               "), please check the path and the file itself.\n";
    };
    const std::string noRom = "Lumbra32: You must load a ROM First !!!\n";
    PrgBuilder idle;
    idle.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    // The upper half of an iNES header's flag byte 6 holds the low half of the mapper number, so
    // 0x30 declares mapper 3.
    std::vector<uint8_t> mapper3 = MakeInes(idle.bytes(), std::vector<uint8_t>(8192, 0), 1, 1, 0x30);
    std::vector<uint8_t> truncated = MakeInes(idle.bytes(), {});
    // Keeps the 16-byte header and the first 100 bytes of the program, so the vectors at the end
    // of the bank are cut off as well.
    truncated.resize(16 + 100);
    ::mkfifo(dir.file("fifo.nes").c_str(), 0600);
    ::mkdir(dir.file("folder.nes").c_str(), 0700);
    // The file is either a bare name, for entries made above or left missing, or the full path
    // that dir.Write returns. The page counts in the header decide on their own: max.nes claims
    // 255 pages but holds 1000 bytes, and is refused for the count.
    struct Case {
        std::string file;
        int status;
        std::string err;
    } cases[] = {
        {"missing.nes", 2, openFault + refused("missing.nes") + noRom},
        {"folder.nes", 2, openFault + refused("folder.nes") + noRom},
        {"fifo.nes", 2, openFault + refused("fifo.nes") + noRom},
        {dir.Write("empty.nes", {}), 2, refused("empty.nes") + noRom},
        {dir.WriteText("text.nes", "just some words\n"), 2, refused("text.nes") + noRom},
        {dir.Write("truncated.nes", truncated), 0, ""},  // the missing bytes are zeros; it runs
        {dir.Write("max.nes", MakeInes(std::vector<uint8_t>(1000, 0), {}, 255, 255)), 2,
         "God Damn !...: Lumbra 32 don't know how to handle ROMs of Mapper 0 with 255 PRG pages !\n" + noRom},
        {dir.Write("mapper3.nes", mapper3), 0, ""},  // the mapper number is not looked at
        {dir.Write("chr-ram.nes", MakeInes(idle.bytes(), {}, 1, 0)), 2,
         "\xC3\x93 Fezes !: Lumbra 32 don't know how to handle ROMs of Mapper 0 with 0 CHR pages !\n" + noRom},
    };
    for (const Case& c : cases) {
        // A leading slash marks a path that is already complete.
        const std::string path = c.file[0] == '/' ? c.file : dir.file(c.file);
        const auto r = RunProgram(Lumbra32(), {"--headless", path, "--frames", "2", "--home", dir.path().string()}, 30);
        EXPECT_EQ(r.status, c.status) << path;
        EXPECT_EQ(r.err, c.err) << path;
    }
}

// Bad settings files: the program starts with what it can read, or ends on the settings message.
TEST_F(HeadlessTest, BadSettingsFilesStartOrEndAsTheUserIsTold) {
    PrgBuilder idle;
    idle.At(0xC000, {0x4C, 0x00, 0xC0}).Brk(0xC000);
    const std::string rom = Rom(idle);
    const std::string ini = dir.file("lumbra32.ini");
    const std::string fatal = "Deu Pau, magr\xC3\xA3o: There is an error in your INI file, please verify !\n";
    struct Case {
        // A plain function pointer is enough because the makers capture nothing; each gets the
        // path where it must put its settings file. A folder or FIFO there is fatal, as ReadWhole
        // gives Error for a non-file, while a missing file is a normal start.
        const char* name;
        void (*make)(const std::string& ini);
        int status;
        bool fatal;
    } cases[] = {
        {"missing", [](const std::string&) {}, 0, false},
        {"a folder", [](const std::string& f) { ::mkdir(f.c_str(), 0700); }, 3, true},
        {"a FIFO", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); }, 3, true},
        {"binary bytes, a 10 KB line, duplicates", [](const std::string& f) {
             std::string text = "\x01\xff\x00[Options]\r\nCPU Cycles=abc\r\nResolution=" + std::string(10240, 'r') +
                                "\r\n[Options]\r\nResolution=512x480\r\nFrameskip=1\r\nFrameskip=-5\r\n";
             FILE* out = std::fopen(f.c_str(), "wb");
             std::fwrite(text.data(), 1, text.size(), out);
             std::fclose(out);
         }, 0, false},
        {"a symbolic link to a read-only file", [](const std::string& f) {
             const std::string target = f + ".real";
             FILE* out = std::fopen(target.c_str(), "wb");
             // 99999999999 does not fit in a 32-bit int. Such a number must neither end the run
             // nor cause a message.
             std::fputs("[Options]\r\nResolution=640x480\r\nCPU Cycles=99999999999\r\n", out);
             std::fclose(out);
             ::chmod(target.c_str(), 0444);
             ::symlink(target.c_str(), f.c_str());
         }, 0, false},
    };
    for (const Case& c : cases) {
        // The case before may have left a folder, a FIFO or a file under this name. For a symbolic
        // link only the link is removed, not its target.
        std::filesystem::remove_all(ini);
        c.make(ini);
        const auto r = RunProgram(Lumbra32(), {"--headless", rom, "--frames", "2", "--home", dir.path().string()}, 30);
        EXPECT_EQ(r.status, c.status) << c.name;
        // Status 3 is shared with the undefined opcode, so the exact text is what shows that the
        // settings ended the run.
        EXPECT_EQ(r.err, c.fatal ? fatal : "") << c.name;
    }
}

}  // namespace
}  // namespace lumbra::test
