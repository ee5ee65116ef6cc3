#pragma once
// The names of a program: labels and constants from ld65 debug files (.dbg), and the label files other tools
// write (.mlb: "TYPE:ADDR:NAME", .nl: "$ADDR#NAME#"), with source file and line per address from a .dbg.
// Used wherever an address is taken (options, Debug Tools) and where addresses are shown.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbra {

struct SourceLine {
    std::string file;  // the file's own name, without its folder
    int line = 0;
};

class Symbols {
public:
    // Loads a file by the form its name says: ".dbg", ".mlb", ".nl". prgPages: the cartridge's 16 KiB program
    // pages, which place the program-ROM offsets of a .mlb (1: at $C000, 2: at $8000). A line that cannot be
    // read adds one warning "FILE:LINE: reason" and is skipped; a file that cannot be read at all adds one
    // warning "cannot read FILE". Never fails the caller. True when the file was read.
    bool LoadFile(const std::string& path, int prgPages, std::vector<std::string>& warnings);
    // The same from text (path names the file in warnings and gives the form).
    void LoadText(const std::string& path, std::string_view text, int prgPages, std::vector<std::string>& warnings);

    // name (case-sensitive, as ca65 is) at address. label: a code or data label rather than a constant;
    // labels are preferred when an address is shown.
    void Add(const std::string& name, int32_t address, bool label = true);
    void AddLine(int32_t address, SourceLine line);

    bool empty() const { return byName_.empty(); }
    size_t size() const { return byName_.size(); }
    // The value of a name: exact, or the last part of a scoped name ("game::score" finds "score" too).
    std::optional<int32_t> Find(std::string_view name) const;
    // The name shown for an address: a label there, else a constant of that value; RAM mirrors ($0800-$1FFF)
    // show their cell's name. Null when none.
    const std::string* NameAt(int32_t address) const;
    // The name of code at an address: labels only (a constant's value is seldom an instruction's address).
    const std::string* LabelAt(int32_t address) const;
    // The source line of the instruction that starts at address, from a .dbg file. Null when none.
    const SourceLine* LineAt(int32_t address) const;

private:
    void LoadDbg(const std::string& path, std::string_view text, std::vector<std::string>& warnings);
    void LoadMlb(const std::string& path, std::string_view text, int prgPages, std::vector<std::string>& warnings);
    void LoadNl(const std::string& path, std::string_view text, std::vector<std::string>& warnings);

    std::unordered_map<std::string, int32_t> byName_;
    // Per address: the label first added there, and the constant first added there.
    std::map<int32_t, std::string> labelAt_, constantAt_;
    std::map<int32_t, SourceLine> lineAt_;
};

// The files loaded from beside a cartridge ROM.nes: ROM.dbg (the ROM's name without .nes, then with),
// ROM.mlb, ROM.nes.0.nl, ROM.nes.1.nl, ROM.nes.ram.nl; those that exist, in that order.
std::vector<std::string> SymbolFilesBeside(const std::string& romPath);

// The number of 16 KiB program pages in an iNES file's header (byte 4), or 1 when it cannot be read.
int PrgPagesOf(const std::string& romPath);

// An address as the options and Debug Tools take it: hexadecimal ("C0B2", "$C0B2"), a name ("main_loop"), or
// either plus or minus a hexadecimal offset ("score+1", "table-$10"). A name known to the symbols wins over
// the same letters read as hexadecimal; "$" always means hexadecimal. The result must lie in min..max.
// Nothing, with a reason, otherwise.
std::optional<int32_t> ParseAddress(std::string_view text, const Symbols* symbols, int32_t min, int32_t max,
                                    std::string& error);

}  // namespace lumbra
