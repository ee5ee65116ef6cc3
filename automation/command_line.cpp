#include "automation/command_line.h"

#include <algorithm>
#include <limits>

#include "core/file_io.h"
#include "core/parse_number.h"
#include "core/split_list.h"
#include "session/input_recorder.h"
#include "session/pad_keys.h"
#include "video/png_file.h"

namespace lumbra {

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::string PrintableCut(std::string_view text, size_t limit) {
    if (text.size() <= limit) return Printable(text);
    // The count with a comma between groups of three digits.
    const std::string digits = std::to_string(text.size() - limit);
    std::string count;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) count += ',';
        count += digits[i];
    }
    std::string shown = Printable(text.substr(0, limit));
    shown += " ... ";
    shown += count;
    shown += count == "1" ? " more byte" : " more bytes";
    return shown;
}

// --- pad script --------------------------------------------------------------------------------------------

bool ParseInputScript(std::string_view text, std::vector<InputStep>& out, std::string& error) {
    out.clear();
    for (const std::string_view item : SplitAtCommas(text)) {
        const size_t colon = item.find(':');
        const auto frame = ParseNumber<long>(item.substr(0, colon), {.min = 0});
        if (colon == std::string_view::npos || !frame.ok()) {
            error = "bad --input item \"" + PrintableCut(item) + "\" (expected FRAME:KEYS)";
            return false;
        }
        const std::string_view keys = item.substr(colon + 1);
        InputStep step{frame.value, 0};
        if (keys != "-") {
            if (keys.empty()) {
                error = "bad --input item \"" + PrintableCut(item) + "\" (no keys; use - for none)";
                return false;
            }
            for (const char c : keys) {
                const PadKey* key = PadKeyForLetter(c);
                if (!key) {
                    error = "bad key '" + Printable(std::string_view(&c, 1)) + "' in --input (use " +
                            kScriptLetters.data() + " or -)";
                    return false;
                }
                step.pad = static_cast<uint8_t>(step.pad | (1 << key->bit));
            }
        }
        if (!out.empty() && step.frame < out.back().frame) {
            error = "--input items must be in ascending frame order";
            return false;
        }
        out.push_back(step);
    }
    return true;
}

// --- options -----------------------------------------------------------------------------------------------

namespace {

// What an option takes: nothing, a file or folder name (never empty), or some other text.
enum class Takes { Nothing, Path, Text };

// What a second mention of an option does: refused ("--trace given twice"; a switch without a value may be
// repeated, it changes nothing), or its list joined to the one given before (--expect-ram, --break).
enum class Repeats { Refused, Joined };

struct Option {
    const char* name;
    Takes takes;
    const char* valueName;  // in the usage text
    const char* help;       // one line of the usage text
    // Stores the value (empty for Takes::Nothing); false with a reason when the value is refused.
    bool (*apply)(RunOptions& o, const std::string& value, std::string& error);
    Repeats repeats = Repeats::Refused;
};

// Every option of both programs, in the order of the usage text.
const Option kOptions[] = {
    {"--home", Takes::Path, "DIR",
     "folder of the settings file lumbra32.ini and of snapshots (the folder in use is named below)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.home = v;
         return true;
     }},
    {"--frames", Takes::Text, "N", "stop after N frames (drawn or skipped)",
     [](RunOptions& o, const std::string& v, std::string& error) {
         const auto n = ParseNumber<long>(v, {.min = 0});
         if (!n.ok()) {
             error = "bad --frames value \"" + PrintableCut(v) + "\" (a whole number from 0 to " +
                     std::to_string(std::numeric_limits<long>::max()) + ")";
             return false;
         }
         o.frames = n.value;
         return true;
     }},
    {"--reset-vector", Takes::Nothing, "", "start the cartridge at its reset vector for this run",
     [](RunOptions& o, const std::string&, std::string&) {
         o.resetVector = true;
         return true;
     }},
    {"--pc", Takes::Text, "ADDR", "set the program counter before the run starts (hexadecimal or a name)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--pc", v});
         return true;
     }},
    {"--input", Takes::Text, "SCRIPT", "pad script FRAME:KEYS,... (keys Z X A S U D L R, - for none), or @FILE",
     [](RunOptions& o, const std::string& v, std::string& error) {
         if (v.empty() || v[0] != '@') return ParseInputScript(v, o.input, error);
         std::string script;
         if (v.size() == 1) {
             error = "option --input @FILE needs a file name after the @";
             return false;
         }
         o.inputFile = v.substr(1);
         if (!ReadInputScriptFile(o.inputFile, script, error)) {
             error = Printable(error);
             return false;
         }
         if (ParseInputScript(script, o.input, error)) return true;
         error = Printable(v.substr(1)) + ": " + error;
         return false;
     }},
    {"--record-input", Takes::Path, "FILE", "write every change of the pad's held keys as a pad script",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.recordInput = v;
         return true;
     }},
    {"--trace", Takes::Path, "FILE", "write one line per executed instruction",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.trace = v;
         return true;
     }},
    {"--dump-ram", Takes::Path, "FILE", "after the run, write RAM $0000-$07FF (2048 bytes)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.dumpRam = v;
         return true;
     }},
    {"--snapshot", Takes::Path, "FILE", "after the run, write the drawing picture (PNG for a .png name, else BMP)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.snapshot = v;
         return true;
     }},
    {"--load-state", Takes::Path, "FILE", "start the run from a state file (after the cartridge is opened)",
     [](RunOptions& o, const std::string& v, std::string& error) {
         o.loadState = v;
         if (OpenRegularFile(v)) return true;
         error = "cannot read " + Printable(v);
         return false;
     }},
    {"--save-state", Takes::Path, "FILE", "after the run, write the state reached as a state file",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.saveState = v;
         return true;
     }},
    {"--bench", Takes::Nothing, "", "after the run, print frames, seconds, fps, instructions and mips",
     [](RunOptions& o, const std::string&, std::string&) {
         o.bench = true;
         return true;
     }},
    {"--expect-snapshot", Takes::Path, "FILE", "after the run, compare the picture with a BMP or PNG pixel by pixel",
     [](RunOptions& o, const std::string& v, std::string& error) {
         o.expectSnapshot = v;
         if (ReadPicture(v, o.expectedPicture, error)) return true;
         error = Printable(error);
         return false;
     }},
    {"--expect-ram", Takes::Text, "A=HH,...", "after the run, compare RAM cells (hex address 0-7FF or a name = hex byte)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--expect-ram", v});
         return true;
     },
     Repeats::Joined},
    {"--compare-trace", Takes::Path, "GOLDEN", "compare each traced line with GOLDEN; stop at the first difference",
     [](RunOptions& o, const std::string& v, std::string& error) {
         o.compareTrace = v;
         if (OpenRegularFile(v)) return true;
         error = "cannot read " + Printable(v);
         return false;
     }},
    {"--break", Takes::Text, "ADDR,...", "stop the run when the program counter reaches one of the addresses",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--break", v});
         return true;
     },
     Repeats::Joined},
    {"--symbols", Takes::Path, "FILE", "load names from an ld65 .dbg, a .mlb or a .nl file",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.symbolFiles.push_back(v);
         return true;
     },
     Repeats::Joined},
    {"--trace-symbols", Takes::Nothing, "", "add the label of each traced address as a last column of --trace",
     [](RunOptions& o, const std::string&, std::string&) {
         o.traceSymbols = true;
         return true;
     }},
    {"--break-on-read", Takes::Text, "WATCH", "stop when the program reads ADDR[-ADDR] (ppu: for picture memory)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--break-on-read", v});
         return true;
     },
     Repeats::Joined},
    {"--break-on-write", Takes::Text, "WATCH", "stop when the program writes there; \" if EXPR\", \"@N\" (N-th hit)",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--break-on-write", v});
         return true;
     },
     Repeats::Joined},
    {"--break-if", Takes::Text, "EXPR", "stop before an instruction where EXPR holds, e.g. \"[score] >= $10\"",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--break-if", v});
         return true;
     },
     Repeats::Joined},
    {"--prg-ram", Takes::Nothing, "", "8 KiB of RAM at $6000-$7FFF for this run (off: writes there are dropped)",
     [](RunOptions& o, const std::string&, std::string&) {
         o.prgRam = true;
         return true;
     }},
    {"--test-rom", Takes::Nothing, "", "run a test program that reports at $6000 (implies --prg-ram); exit with its result",
     [](RunOptions& o, const std::string&, std::string&) {
         o.testRom = true;
         o.prgRam = true;
         return true;
     }},
    {"--exit-on-write", Takes::Text, "ADDR", "end the run at the first write to ADDR; the value is the exit status",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--exit-on-write", v});
         return true;
     }},
    {"--print-port", Takes::Text, "ADDR", "write every byte the program writes to ADDR on stdout",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.deferred.push_back({"--print-port", v});
         return true;
     }},
    {"--frame-hashes", Takes::Path, "FILE", "write one line per drawn frame: frame number and picture hash",
     [](RunOptions& o, const std::string& v, std::string&) {
         o.frameHashes = v;
         return true;
     }},
    {"--expect-frame-hashes", Takes::Path, "FILE", "compare each drawn frame's hash with FILE; stop at the first difference",
     [](RunOptions& o, const std::string& v, std::string& error) {
         o.expectFrameHashes = v;
         if (OpenRegularFile(v)) return true;
         error = "cannot read " + Printable(v);
         return false;
     }},
};

// Loads the symbols (beside the ROM, then --symbols) and reads the options that take addresses.
bool ResolveAddresses(RunOptions& o, std::string& error) {
    o.symbols = std::make_shared<Symbols>();
    if (!o.rom.empty()) {
        const int pages = PrgPagesOf(o.rom);
        std::vector<std::string> files = SymbolFilesBeside(o.rom);
        files.insert(files.end(), o.symbolFiles.begin(), o.symbolFiles.end());
        for (const std::string& f : files) {
            std::vector<std::string> warnings;
            o.symbols->LoadFile(f, pages, warnings);
            for (const std::string& w : warnings) o.symbolWarnings.push_back("lumbra32: warning: " + Printable(w));
        }
    }
    const Symbols* names = o.symbols.get();
    for (const RunOptions::Deferred& d : o.deferred) {
        std::string why;
        if (d.option == "--expect-ram") {
            std::vector<RamExpectation> cells;
            if (!ParseRamExpectations(d.text, cells, error, names)) return false;
            o.expectRam.insert(o.expectRam.end(), cells.begin(), cells.end());
        } else if (d.option == "--break") {
            for (const std::string_view item : SplitAtCommas(d.text)) {
                const auto a = ParseAddress(item, names, 0, 0xFFFF, why);
                if (!a) {
                    error = "bad --break address \"" + PrintableCut(item) + "\" (" + why + "; hexadecimal 0-FFFF or a name)";
                    return false;
                }
                o.breaks.push_back(static_cast<uint16_t>(*a));
            }
        } else if (d.option == "--pc") {
            const auto a = ParseAddress(d.text, names, 0, 0xFFFF, why);
            if (!a) {
                error = "bad --pc value \"" + PrintableCut(d.text) + "\" (hexadecimal 0-FFFF or a name)";
                return false;
            }
            o.pc = *a;
        } else if (d.option == "--exit-on-write" || d.option == "--print-port") {
            const auto a = ParseAddress(d.text, names, 0, 0xFFFF, why);
            if (!a) {
                error = "bad " + d.option + " address \"" + Printable(d.text) + "\" (" + why + ")";
                return false;
            }
            (d.option == "--exit-on-write" ? o.exitOnWrite : o.printPort) = *a;
        } else {
            std::optional<Watch> w;
            if (d.option == "--break-if") {
                if (auto e = Expression::Parse(d.text, names, why)) w = ConditionWatch(std::move(*e));
            } else {
                w = ParseWatch(d.text, d.option == "--break-on-read" ? WatchKind::Read : WatchKind::Write, names, why);
            }
            if (!w) {
                error = "bad " + d.option + " value \"" + Printable(d.text) + "\" (" + Printable(why) + ")";
                return false;
            }
            o.watches.push_back(std::move(*w));
        }
    }
    return true;
}

const Option* FindOption(const std::string& name) {
    for (const Option& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

std::vector<std::string> PathOptions() {
    std::vector<std::string> names;
    for (const Option& option : kOptions)
        if (option.takes == Takes::Path) names.push_back(option.name);
    return names;
}

bool RunOptions::HasRunOptions() const {
    return frames || resetVector || pc || !input.empty() || !trace.empty() || !dumpRam.empty() ||
           !snapshot.empty() || bench || !expectSnapshot.empty() || !expectRam.empty() || !compareTrace.empty() ||
           !recordInput.empty() || !breaks.empty() || !loadState.empty() || !saveState.empty() || !deferred.empty() ||
           !symbolFiles.empty() || traceSymbols || prgRam || testRom || !frameHashes.empty() ||
           !expectFrameHashes.empty();
}

bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    o = RunOptions{};
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            o.help = true;
            // --help names the settings folder in use, which --home changes.
            for (size_t i = 0; i + 1 < args.size(); ++i)
                if (args[i] == "--home") o.home = args[i + 1];
            return true;
        }
    }
    for (const std::string& a : args) {
        if (a == "--version") {
            o.version = true;
            return true;
        }
    }
    std::string firstRunOption;
    std::vector<const Option*> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (const Option* option = FindOption(a)) {
            if (option->takes != Takes::Nothing && option->repeats == Repeats::Refused &&
                std::find(given.begin(), given.end(), option) != given.end()) {
                error = a + " given twice";
                return false;
            }
            given.push_back(option);
            std::string value;
            if (option->takes != Takes::Nothing) {
                if (i + 1 >= args.size()) {
                    error = "option " + a + " needs a value";
                    return false;
                }
                value = args[++i];
                if (option->takes == Takes::Path && value.empty()) {
                    error = "option " + a + " needs a file name, not an empty one";
                    return false;
                }
            }
            if (!option->apply(o, value, error)) return false;
            if (firstRunOption.empty() && a != "--home") firstRunOption = a;
            continue;
        }
        if (!a.empty() && a[0] == '-') {
            error = "unknown option " + PrintableCut(a);
            return false;
        }
        if (a.empty()) {
            error = "the ROM's file name is empty";
            return false;
        }
        if (!o.rom.empty()) {
            error = "more than one ROM given (" + Printable(o.rom) + ", " + Printable(a) + ")";
            return false;
        }
        o.rom = a;
    }
    if (o.rom.empty() && o.headless) {
        error = "--headless needs a ROM";
        return false;
    }
    if (o.rom.empty() && !firstRunOption.empty()) {
        error = "the run options need a ROM (" + firstRunOption + " given without one)";
        return false;
    }
    return ResolveAddresses(o, error);
}

std::string UsageText() {
    std::string text =
        "usage: lumbra32 [options] [ROM]\n"
        "       lumbra32 --headless ROM [options]\n"
        "       lumbra32 --version | --help\n"
        "\n"
        "Options of both (all but --home are for the run of the ROM given):\n";
    const auto line = [&text](std::string left, const char* help) {
        left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
        text += "  " + left + help + "\n";
    };
    std::vector<std::string> joined;
    for (const Option& option : kOptions) {
        line(option.takes == Takes::Nothing ? option.name : std::string(option.name) + " " + option.valueName,
             option.help);
        if (option.repeats == Repeats::Joined) joined.push_back(option.name);
    }
    // Handled before the others: each ends the program at once.
    line("--version", "print the program's name and version");
    line("--help, -h", "print this text and the settings folder in use");
    std::string lists;
    for (size_t i = 0; i < joined.size(); ++i)
        lists += (i == 0 ? "" : i + 1 == joined.size() ? " and " : ", ") + joined[i];
    // The sentence wrapped at 100 columns, as the rest of the text is.
    const std::string sentence = "An option with a value given twice is refused (\"--trace given twice\"), except " +
                                 lists + ", whose lists are joined.";
    std::string wrapped, lineText;
    for (size_t at = 0; at < sentence.size();) {
        const size_t space = std::min(sentence.find(' ', at), sentence.size());
        const std::string word = sentence.substr(at, space - at);
        if (!lineText.empty() && lineText.size() + 1 + word.size() > 100) {
            wrapped += lineText + "\n";
            lineText.clear();
        }
        lineText += (lineText.empty() ? "" : " ") + word;
        at = space + 1;
    }
    text += "\n" + wrapped + lineText + "\n";
    text +=
        "\nThe window's first start on a settings folder without lumbra32.ini writes a complete one, with\n"
        "Limit Speed, Start at Reset Vector and Scale to Window on; an existing file is read as it is. The\n"
        "headless program and a window started with --frames or --bench write none. Keys and gamepad\n"
        "buttons are rebound in View > Controls... (section [Keys] of lumbra32.ini). Take Snapshot writes\n"
        "snap001.bmp, or numbered and as PNG with the settings Snapshot Numbering and Snapshot Format.\n";
    text +=
        "\n"
        "Exit status: 0 done, 1 an output file could not be written, an expectation failed or the state of\n"
        "--load-state could not be loaded (one line on stderr each), 2 the cartridge could not be opened, 3 the\n"
        "emulation ended on a fatal message, 64 bad usage (a missing or unreadable file of expectations too,\n"
        "an output naming the file of an input or of another output, or no display for the window).\n"
        "With --exit-on-write: the value written (0-255). With --test-rom: the test's result ($00-$7F), 124 when\n"
        "--frames ran out first, 125 when the test asked for a reset ($81). A non-zero status of these wins over 1.\n";
    return text;
}

}  // namespace lumbra
