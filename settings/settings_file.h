#pragma once
// Whole-file reading and atomic replacement for the settings file (POSIX).
#include <string>
#include <string_view>

namespace lumbra::settings_file {

enum class ReadStatus {
    Ok,       // bytes holds the whole file
    Missing,  // no such file (or a folder on the way is missing or is a plain file): not an error
    Error,    // the name exists but cannot be read: a folder or other non-file in its place, no permission, I/O
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

ReadResult ReadWhole(const std::string& path);

// Writes bytes to a new file with a unique name in the same folder, flushes it to disk, and renames it over
// path, so that a reader sees either the old file or the new one, never a part. An existing file's
// permission bits carry over. On any failure the temporary file is removed, path is left as it was, and
// the result is false.
bool ReplaceAtomically(const std::string& path, std::string_view bytes);

}  // namespace lumbra::settings_file
