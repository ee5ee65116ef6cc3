#pragma once
// Whole-file reading and atomic replacement for the settings file (POSIX).
#include <string>
#include <string_view>

namespace lumbra::settings_file {

enum class ReadStatus {
    Ok,       // bytes holds the whole file
    Missing,  // no such file (or a folder on the way is missing or is a plain file, or the name is longer
              // than a file system allows): not an error
    Error,    // the name exists but cannot be read: a folder or other non-file in its place, no permission, I/O
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

ReadResult ReadWhole(const std::string& path);

// Replaces the settings file through ReplaceFile (core/file_io.h): a reader sees the old file or the new
// one, never a part; the mode, owner, group and a symbolic link are kept; a file without write permission,
// or a non-file in its place, is left alone. A new file gets 0644 less the umask. False on any failure.
bool ReplaceAtomically(const std::string& path, std::string_view bytes);

}  // namespace lumbra::settings_file
