#include "settings/settings_file.h"

#include "core/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbra::settings_file {

ReadResult ReadWhole(const std::string& path) {
    ReadResult r;
    // O_NONBLOCK: a FIFO in the file's place must not hang the program; it is refused below anyway.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // A name that cannot exist (a part longer than the file system allows) is missing like any other.
        r.status = (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) ? ReadStatus::Missing
                                                                                  : ReadStatus::Error;
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.status = ReadStatus::Error;
        return r;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.status = ReadStatus::Error;
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        r.bytes.append(buf, static_cast<size_t>(n));
    }
    r.status = ReadStatus::Ok;
    return r;
}

SettingsLock::SettingsLock(const std::string& settingsPath) {
    const std::string lockPath = settingsPath + ".lock";
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO in the lock file's place is not followed or waited on.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd_ < 0) fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        ::usleep(1000);
    }
}

SettingsLock::~SettingsLock() {
    if (fd_ < 0) return;
    if (held_) ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool ReplaceAtomically(const std::string& path, std::string_view bytes) {
    // A new settings file is readable by everyone and written by its owner (0644 less the umask).
    return ReplaceFile(path, bytes, {.newFileMode = 0644, .writeIntoSpecialFiles = false});
}

}  // namespace lumbra::settings_file
