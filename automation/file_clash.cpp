#include "automation/file_clash.h"

#include <sys/stat.h>

#include <filesystem>

#include "settings/ini.h"

namespace fs = std::filesystem;

namespace lumbra {

namespace {

struct FileOption {
    const char* option;
    bool output;
    std::string RunOptions::*path;  // empty: the option was not given
};

// Every option that names a file, and whether the run writes it. An option that reads or writes a file is
// one line here (e.g. a save state written or loaded, frame hashes written or expected, a symbol file read),
// and it is then checked against every other file of the run.
const FileOption kFileOptions[] = {
    {"--trace", true, &RunOptions::trace},
    {"--record-input", true, &RunOptions::recordInput},
    {"--dump-ram", true, &RunOptions::dumpRam},
    {"--snapshot", true, &RunOptions::snapshot},
    {"--save-state", true, &RunOptions::saveState},
    {"--load-state", false, &RunOptions::loadState},
    {"--input", false, &RunOptions::inputFile},
    {"--expect-snapshot", false, &RunOptions::expectSnapshot},
    {"--compare-trace", false, &RunOptions::compareTrace},
    {"--frame-hashes", true, &RunOptions::frameHashes},
    {"--expect-frame-hashes", false, &RunOptions::expectFrameHashes},
};

// The options that may name several files, all read.
struct FileListOption {
    const char* option;
    std::vector<std::string> RunOptions::*paths;
};
const FileListOption kFileListOptions[] = {
    {"--symbols", &RunOptions::symbolFiles},
};

// The absolute path with every symbolic link resolved, a dangling one included (its target counts), and
// "." and ".." taken out. Parts that do not exist are kept as written.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) return fs::path(path).lexically_normal();
    // weakly_canonical resolves the part that exists; a link whose target is missing is followed here,
    // a bounded number of times (a loop of links ends as it stands).
    for (int hops = 0; hops < 40; ++hops) {
        fs::path canon = fs::weakly_canonical(p, ec);
        if (ec) return p.lexically_normal();
        fs::path prefix;
        bool followed = false;
        for (const fs::path& part : canon) {
            prefix /= part;
            std::error_code e;
            if (!fs::is_symlink(fs::symlink_status(prefix, e))) continue;
            const fs::path target = fs::read_symlink(prefix, e);
            if (e) break;
            fs::path rest = fs::relative(canon, prefix, e);
            if (e) break;
            p = target.is_absolute() ? target : prefix.parent_path() / target;
            if (rest != ".") p /= rest;
            followed = true;
            break;
        }
        if (!followed) return canon.lexically_normal();
    }
    return p.lexically_normal();
}

bool IsSpecial(const struct stat& st) {
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Same file, and one that writing could destroy: not a device, FIFO or socket.
bool Clashes(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !IsSpecial(sa);
    return SameFile(a, b);
}

std::string ClashText(const RunFile& output, const RunFile& other) {
    return output.role + " and " + other.role + " name the same file (" + Printable(output.path) + ")";
}

}  // namespace

std::vector<RunFile> RunFiles(const RunOptions& o, const std::string& settingsFolder) {
    std::vector<RunFile> files;
    if (!o.rom.empty()) files.push_back({"the cartridge", o.rom, false});
    for (const FileOption& f : kFileOptions)
        if (!(o.*f.path).empty()) files.push_back({f.option, o.*f.path, f.output});
    // The symbol files: those beside the cartridge and each --symbols file, all read.
    if (!o.rom.empty())
        for (const std::string& f : SymbolFilesBeside(o.rom)) files.push_back({"the symbol file", f, false});
    for (const FileListOption& l : kFileListOptions)
        for (const std::string& f : o.*l.paths) files.push_back({l.option, f, false});
    // The settings file is read by both programs, and written by the window (the Recent list of every
    // Open, a first start): there it is an output as well, which no input may be. Last, so that a clash
    // with an output option names that option first.
    files.push_back({"the settings file", SettingsPath(settingsFolder), !o.headless});
    return files;
}

std::vector<std::string> CheckedFileOptions() {
    std::vector<std::string> names;
    for (const FileOption& f : kFileOptions) names.push_back(f.option);
    for (const FileListOption& f : kFileListOptions) names.push_back(f.option);
    return names;
}

std::vector<std::string> OutputFileOptions() {
    std::vector<std::string> names;
    for (const FileOption& f : kFileOptions)
        if (f.output) names.push_back(f.option);
    return names;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Resolved(a) == Resolved(b);
}

std::optional<std::string> FindClash(const RunFile& output, const std::vector<RunFile>& inUse) {
    for (const RunFile& other : inUse)
        if (Clashes(output.path, other.path)) return ClashText(output, other);
    return std::nullopt;
}

std::optional<std::string> FindClash(const std::vector<RunFile>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].output) continue;
        for (size_t j = 0; j < files.size(); ++j) {
            if (j == i || (files[j].output && j < i)) continue;  // each pair of outputs once
            if (Clashes(files[i].path, files[j].path)) return ClashText(files[i], files[j]);
        }
    }
    return std::nullopt;
}

}  // namespace lumbra
