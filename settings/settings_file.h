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
// one, never a part; a symbolic link is kept; a file without write permission, or a non-file in its place,
// is left alone. The new file is the writing user's; the old group is kept when that user may set it (the
// owner, or a member of the group; the superuser keeps the owner too), and the mode is kept, with the group
// bits narrowed to what others may do where the group could not be kept. A new file gets 0644 less the
// umask. False on any failure.
bool ReplaceAtomically(const std::string& path, std::string_view bytes);

// An advisory lock (flock) on the lock file beside the settings file, "PATH.lock" (made when missing, empty,
// mode 0644 less the umask: a lock needs only a file opened for reading, so every user who shares the
// settings may take it), held while the object
// lives. Every change of the settings file reads it and replaces it under this lock, so that two programs
// never drop each other's change. It waits at most about 5 seconds for another holder (a program stopped
// while holding it must not hang this one); after that, or when no lock file can be made (a read-only
// folder), the change goes on without the lock: the replace is still whole, only a concurrent change may
// then be lost.
class SettingsLock {
public:
    explicit SettingsLock(const std::string& settingsPath);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace lumbra::settings_file
