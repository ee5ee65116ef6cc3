#pragma once
// The command line of both programs, lumbra32 [options] [ROM] and lumbra32 --headless ROM [options]: one
// options struct, one table of options with their checks and messages, one usage text. Qt-free.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/expectations.h"
#include "debug/symbols.h"
#include "debug/watchpoints.h"
#include "video/bmp_reader.h"

namespace lumbra {

// One item of a pad script: from frame `frame` on, exactly the buttons in `pad` (PadState bits) are held.
struct InputStep {
    long frame = 0;
    uint8_t pad = 0;
};

// Parses "0:-,60:S,62:-,100:ZR". Items must be in ascending frame order. False with a reason otherwise.
bool ParseInputScript(std::string_view text, std::vector<InputStep>& out, std::string& error);

// What the command line asks for. Every option but --home belongs to the run of the ROM it names.
struct RunOptions {
    bool headless = false;          // --headless: no window
    bool help = false;              // --help or -h anywhere: print the usage and nothing else
    bool version = false;           // --version anywhere (without --help): print the version and nothing else
    std::string rom;                // empty: none given
    std::string home;               // empty: the executable's folder
    std::optional<long> frames;     // stop after this many frames
    bool resetVector = false;
    std::optional<int32_t> pc;
    std::vector<InputStep> input;   // the pad script, parsed once here; empty: no pad keys held
    std::string inputFile;          // --input @FILE: the file the pad script was read from
    std::string trace, dumpRam, snapshot;
    bool bench = false;
    // Self-checks after the run: the picture (read from its file when the command line is parsed), RAM
    // cells, and the trace (the golden file, compared as the run goes).
    std::string expectSnapshot;
    RgbPicture expectedPicture;
    std::vector<RamExpectation> expectRam;
    std::string compareTrace;
    std::string recordInput;           // write the pad's key changes as a pad script
    std::string loadState;             // a state file to start the run from (after Open, before the first frame)
    std::string saveState;             // after the run, write the state reached to this file
    std::vector<uint16_t> breaks;      // PC breakpoints

    // The program's names: the files beside the ROM, then each --symbols file, loaded once the command
    // line is read (a file that cannot be read gives a warning line, never a failure).
    std::vector<std::string> symbolFiles;
    std::shared_ptr<Symbols> symbols;
    std::vector<std::string> symbolWarnings;  // "lumbra32: warning: ..." lines the run prints first
    bool traceSymbols = false;                // a label column in --trace
    std::vector<Watch> watches;               // --break-on-read, --break-on-write, --break-if
    std::optional<int32_t> exitOnWrite;       // the first write there ends the run, its value the status
    std::optional<int32_t> printPort;         // bytes written there go to stdout
    bool prgRam = false;                      // 8 KiB RAM at $6000-$7FFF
    bool testRom = false;                     // the status protocol at $6000
    std::string frameHashes;                  // one line per drawn frame: frame number and hash
    std::string expectFrameHashes;            // compared frame by frame

    // Texts of the options that take addresses, read once the symbols are loaded.
    struct Deferred {
        std::string option, text;
    };
    std::vector<Deferred> deferred;

    // True when any option of the run was given (the desktop program then needs a ROM too).
    bool HasRunOptions() const;
    // True when the run ends by itself (--frames, --bench, or a test program's report): the desktop program
    // then ends after it.
    bool Measured() const { return frames.has_value() || bench || exitOnWrite.has_value() || testRom; }
};

// Parses the arguments after the program's name. False with a one-line reason on a bad option or value;
// bytes of the user's text outside printable ASCII appear escaped in the reason.
bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& out, std::string& error);

// The names of the options whose value is a file or folder name (--home, --trace, ...), in the order of the
// usage text. Each of them but --home must be in the file table of automation/file_clash.cpp.
std::vector<std::string> PathOptions();

// The usage text of `lumbra32 --help`.
std::string UsageText();

// text with every byte outside printable ASCII written as \xHH, for messages on a terminal. Every text
// taken from a user's file or command line goes through it before it is shown.
std::string Printable(std::string_view text);

// The same for a text that may be long (a golden trace's field, a pad script's item): the first limit
// bytes, then " ... 1,048,600 more bytes" for the rest.
std::string PrintableCut(std::string_view text, size_t limit = 64);

}  // namespace lumbra
