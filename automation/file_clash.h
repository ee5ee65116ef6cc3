#pragma once
// No output may destroy an input: the files a run reads and writes, and the check that no output names
// the same file as an input or as another output. Both programs run it before anything is opened for
// writing; the window runs it for File > Record Input and the debug tools' Trace to File. Qt-free.
#include <optional>
#include <string>
#include <vector>

#include "automation/command_line.h"

namespace lumbra {

// One file of a run: who names it ("--trace", "the cartridge", "the settings file", "Record Input"), its
// path as given, and whether the run writes it.
struct RunFile {
    std::string role;
    std::string path;
    bool output = false;
};

// Every file the command line names (the file options that were given, the cartridge), and the settings
// file of settingsFolder, which both programs read and the window writes (an output there).
std::vector<RunFile> RunFiles(const RunOptions& o, const std::string& settingsFolder);

// The options of the file table: each option that names a file the run reads or writes.
std::vector<std::string> CheckedFileOptions();
// Those of them that name a file the run writes.
std::vector<std::string> OutputFileOptions();

// Whether a and b name the same file: by device and inode when both exist, otherwise by the path with
// every symbolic link on the way resolved (a dangling link counts as its target), so that "./x", "d/../x"
// and a link to x are all x.
bool SameFile(const std::string& a, const std::string& b);

// The first output among files that names the same file as an input or as another output:
// "--trace and the cartridge name the same file (game.nes)". Nothing when there is no clash. A device, FIFO
// or socket that two outputs share (/dev/null, /dev/stdout) is no clash: writing into it replaces nothing.
std::optional<std::string> FindClash(const std::vector<RunFile>& files);

// The same check for one more output (a file the window is about to write) against the files in use.
std::optional<std::string> FindClash(const RunFile& output, const std::vector<RunFile>& inUse);

}  // namespace lumbra
