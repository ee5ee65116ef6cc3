#pragma once
// Opening files the user names without ever blocking, and replacing files so that a failure or a kill
// leaves the old file or the new one, never a part (POSIX). Used by the loader, the settings file and the
// output files (RAM dumps, snapshots).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "core/c_file.h"

namespace lumbra {

// Owns a POSIX file descriptor: closed when it goes out of scope, unless released.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports whether the close succeeded (a late write error can show up here).
    bool Close() { return ::close(release()) == 0; }

private:
    int fd_;
};

// Opens path for reading when it is a regular file. A FIFO, socket, device or folder in its place is
// refused without waiting for anything (the open itself never blocks). False when missing or unreadable.
CFile OpenRegularFile(const std::string& path);

// The whole of a regular file opened as OpenRegularFile does; nothing when it cannot be opened or read, or
// holds more than maxBytes (a limit on what a file the user names may make the program hold).
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t maxBytes);

// One line of a text file the user gave, without its line break (LF, or CR LF). At most maxBytes are kept:
// at a longer line reading stops there and tooLong is set, so a file with no line break is never taken in
// whole. False at the end of the file with nothing read.
bool ReadBoundedLine(std::FILE* file, std::string& line, size_t maxBytes, bool& tooLong);

// Creates or truncates path for writing a stream (the trace). A FIFO with no reader fails at once instead
// of waiting for one. False when it cannot be opened.
CFile OpenForWriting(const std::string& path);

struct ReplaceRules {
    // The permission bits of a file that does not exist yet (the umask applies); an existing file keeps
    // its own mode, owner and group.
    mode_t newFileMode = 0666;
    // An existing device, FIFO or socket in path's place is written to as it stands (for outputs such as
    // /dev/stdout or a pipe); false: it is left alone and the write fails. A FIFO with no reader fails at
    // once instead of waiting.
    bool writeIntoSpecialFiles = false;
};

// Writes bytes to path through a temporary file in the target's folder, created with the final mode
// before any byte is written, flushed to disk and renamed over the target. A symbolic link is followed,
// so the link stays and its target gets the new content. A regular file without write permission is left
// alone (false), even for the superuser. Temporaries of this name pattern left by a killed writer are
// removed first (".NAME.PID-N-STAMP.tmp" beside the target, PID no longer running). On any failure the temporary is removed, the target is as it was, and the result is false.
bool ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceRules& rules = {});

}  // namespace lumbra
