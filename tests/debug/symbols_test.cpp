// Symbols: the three file forms, malformed lines as one warning naming file and line, names and offsets
// where addresses are taken, and conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/cpu_fixture.h"
#include "debug/expression.h"
#include "debug/symbols.h"
#include "fixtures.h"

namespace lumbra {
namespace {

// A cut-down ld65 debug file: a code label at $C005 with a cheap local, two constants of one value (the one
// referenced more often is shown), a label in character ROM (outside the CPU's space), and two source lines.
constexpr const char* kDbg =
    "version\tmajor=2,minor=0\n"
    "info\tcsym=0,file=1,lib=0,line=2,mod=1,scope=1,seg=2,span=2,sym=5,type=0\n"
    "file\tid=0,name=\"/src/game.s\",size=10,mtime=0x1,mod=0\n"
    "line\tid=0,file=0,line=12,span=0\n"
    "line\tid=1,file=0,line=14,span=1+0\n"
    "scope\tid=0,name=\"\",mod=0,size=8\n"
    "seg\tid=0,name=\"CODE\",start=0x00C000,size=0x0010,addrsize=absolute,type=ro\n"
    "seg\tid=1,name=\"CHR0\",start=0x000000,size=0x1000,addrsize=absolute,type=ro\n"
    "span\tid=0,seg=0,start=5,size=3\n"
    "span\tid=1,seg=0,start=8,size=2\n"
    "sym\tid=0,name=\"@loop\",addrsize=absolute,parent=1,def=1,val=0xC008,seg=0,type=lab\n"
    "sym\tid=1,name=\"main\",addrsize=absolute,scope=0,def=0,val=0xC005,seg=0,type=lab\n"
    "sym\tid=2,name=\"BUTTON_START\",addrsize=zeropage,scope=0,def=0,ref=1,val=0x10,type=equ\n"
    "sym\tid=3,name=\"score\",addrsize=zeropage,scope=0,def=0,ref=1+1+1,val=0x10,type=equ\n"
    "sym\tid=4,name=\"tiles\",addrsize=absolute,scope=0,def=0,val=0x0000,seg=1,type=lab\n"
    "sym\tid=5,name=\"nmi\",addrsize=absolute,scope=0,def=0,type=imp,exp=1\n"
    "sym\tid=6,name=\"_row\",addrsize=zeropage,scope=0,def=1+2+3,ref=1+1+1+1+1,val=0x10,type=equ\n";

TEST(Symbols, Ld65DebugFile) {
    Symbols s;
    std::vector<std::string> warnings;
    s.LoadText("game.dbg", kDbg, 1, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(s.Find("main"), 0xC005);
    EXPECT_EQ(s.Find("@loop"), 0xC008);
    EXPECT_EQ(s.Find("main@loop"), 0xC008);
    EXPECT_EQ(s.Find("game::score"), 0x10);
    EXPECT_EQ(s.Find("nmi"), std::nullopt);
    EXPECT_EQ(s.Find("tiles"), std::nullopt);
    EXPECT_EQ(s.Find("_row"), std::nullopt);  // an assembler variable (.set), defined three times
    EXPECT_EQ(*s.LabelAt(0xC005), "main");
    EXPECT_EQ(*s.NameAt(0x10), "score");
    EXPECT_EQ(*s.NameAt(0x1810), "score");  // a mirror of the cell
    EXPECT_EQ(s.LabelAt(0x10), nullptr);
    EXPECT_EQ(s.NameAt(0x0000), nullptr);
    ASSERT_NE(s.LineAt(0xC005), nullptr);
    EXPECT_EQ(s.LineAt(0xC005)->file, "game.s");
    EXPECT_EQ(s.LineAt(0xC005)->line, 12);
    EXPECT_EQ(s.LineAt(0xC008)->line, 14);
    EXPECT_EQ(s.LineAt(0xC006), nullptr);
}

TEST(Symbols, LabelFiles) {
    Symbols s;
    std::vector<std::string> warnings;
    s.LoadText("game.mlb", "P:0005:main\nP:0006::a comment alone\nR:0010:score:the score\nW:0000:save\nG:2002:PPUSTATUS\nP:0100-0103:table\n",
               1, warnings);
    s.LoadText("game.nes.0.nl", "$C100#draw#draws\r\n$C180##a comment alone\n$C200/10#buffer#\n", 1, warnings);
    s.LoadText("big.mlb", "P:4005:high\n", 2, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(s.Find("main"), 0xC005);  // one program page: ROM offsets run from $C000
    EXPECT_EQ(s.Find("high"), 0xC005);  // two pages: from $8000
    EXPECT_EQ(s.Find("score"), 0x10);
    EXPECT_EQ(s.Find("save"), 0x6000);
    EXPECT_EQ(s.Find("PPUSTATUS"), 0x2002);
    EXPECT_EQ(s.Find("table"), 0xC100);
    EXPECT_EQ(s.Find("draw"), 0xC100);
    EXPECT_EQ(s.Find("buffer"), 0xC200);
}

TEST(Symbols, AMalformedFileIsOneWarningNamingFileAndLine) {
    const struct {
        const char* path;
        const char* text;
        const char* warning;
    } cases[] = {
        {"a.dbg", "version\tmajor=2,minor=0\nsym\tid=x,name=\"a\"\nsym\tid=y\n", "a.dbg:2: a sym record without a valid id"},
        {"a.dbg", "version\tmajor=3,minor=0\n", "a.dbg:1: version 3 of the debug file is not read"},
        {"a.dbg", "hello world\n", "a.dbg:1: unknown record hello"},
        {"a.mlb", "P:0005:main\nnonsense\nmore nonsense\n", "a.mlb:2: expected TYPE:ADDRESS:NAME"},
        {"a.mlb", "R:0900:far\n", "a.mlb:1: no CPU address for \"R:0900:far\""},
        {"a.nes.ram.nl", "$0010#score#\n0011#x#\n", "a.nes.ram.nl:2: expected $ADDRESS#NAME#"},
        {"a.txt", "", "a.txt: not a symbol file"},
    };
    for (const auto& c : cases) {
        Symbols s;
        std::vector<std::string> warnings;
        s.LoadText(c.path, c.text, 1, warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
    }
    // The good lines of a file with a bad one still load.
    Symbols s;
    std::vector<std::string> warnings;
    s.LoadText("a.mlb", "P:0005:main\nnonsense\nR:0010:score\n", 1, warnings);
    EXPECT_EQ(s.Find("score"), 0x10);
    test::TempDir dir;
    EXPECT_FALSE(s.LoadFile(dir.file("missing.dbg"), 1, warnings));
    EXPECT_EQ(warnings.back(), "cannot read " + dir.file("missing.dbg"));
}

TEST(Symbols, FilesBesideTheCartridge) {
    test::TempDir dir;
    for (const char* f : {"game.nes", "game.dbg", "game.nes.0.nl", "game.nes.ram.nl", "other.mlb"}) dir.WriteText(f, "");
    EXPECT_EQ(SymbolFilesBeside(dir.file("game.nes")),
              (std::vector<std::string>{dir.file("game.dbg"), dir.file("game.nes.0.nl"), dir.file("game.nes.ram.nl")}));
}

TEST(Symbols, AddressesAsTheOptionsTakeThem) {
    Symbols s;
    s.Add("score", 0x10, false);
    s.Add("add", 0xC123);  // letters that are hexadecimal digits too
    const struct {
        const char* text;
        int32_t max;
        std::optional<int32_t> value;
    } cases[] = {
        {"C0B2", 0xFFFF, 0xC0B2}, {"$C0B2", 0xFFFF, 0xC0B2}, {"score", 0xFFFF, 0x10},  {"score+1", 0xFFFF, 0x11},
        {"score+$10", 0xFFFF, 0x20}, {"score-1", 0xFFFF, 0x0F}, {"add", 0xFFFF, 0xC123}, {"$add", 0xFFFF, 0xADD},
        {"score+7F0", 0x7FF, std::nullopt}, {"nothing", 0xFFFF, std::nullopt},
        {"10000", 0xFFFF, std::nullopt}, {"0xC000", 0xFFFF, std::nullopt}, {"score-11", 0xFFFF, std::nullopt}, {"", 0xFFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto v = ParseAddress(c.text, &s, 0, c.max, error);
        if (std::string(c.text) == "score+7F0") {
            EXPECT_FALSE(v);  // $800 is past the range given
            EXPECT_EQ(error, "outside $0-$7FF");
            continue;
        }
        EXPECT_EQ(v, c.value) << c.text << ": " << error;
    }
}

TEST(Expression, ValuesOfRegistersMemoryAndOperators) {
    auto owner = test::MakeMachine();
    Machine& m = *owner;
    m.RegA = 5;
    m.RegX = 0x10;
    m.RegY = 0xFF;
    m.RegSP = 0xFD;
    m.RegPC = 0xC0B7;
    m.FlagZ = true;
    m.FlagC = true;
    m.CpuMem[0x10] = 0x42;
    m.CpuMem[0xC000] = 0x78;
    Symbols s;
    s.Add("score", 0x10, false);
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"A", 5}, {"X == $10", 1}, {"Y", 255}, {"SP", 0xFD}, {"PC == $C0B7", 1}, {"P", 0x03}, {"Z && C", 1},
        {"N || V", 0}, {"!Z", 0}, {"[score]", 0x42}, {"[score + $800]", 0x42}, {"[$C000] == 120", 1},
        {"[$2002]", 0}, {"A < 6 && A <= 5 && A > 4 && A >= 5 && A != 4", 1}, {"(A + 1) * 0 == 0", -1},
        {"score", 0x10}, {"A - 6", 0xFFFFFFFF}, {"!(A == 5) || X == 16", 1}, {"--A", 5},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto e = Expression::Parse(c.text, &s, error);
        if (c.value == -1) {
            EXPECT_FALSE(e) << c.text;  // no multiplication
            continue;
        }
        ASSERT_TRUE(e) << c.text << ": " << error;
        EXPECT_EQ(e->Evaluate(m), c.value) << c.text;
    }
    for (const char* bad : {"", "A ==", "(A", "[A", "foo", "$", "A $10", "99999999999"}) {
        std::string error;
        EXPECT_FALSE(Expression::Parse(bad, &s, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Nesting deep enough to exhaust a stack is refused, not followed.
    std::string error;
    EXPECT_FALSE(Expression::Parse(std::string(100000, '!') + "A", &s, error));
    EXPECT_NE(error.find("too deeply nested"), std::string::npos);
}

}  // namespace
}  // namespace lumbra
