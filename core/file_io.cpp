#include "core/file_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbra {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from path to the name that is not one (which may not exist yet). False for a
// loop or a link that cannot be read.
bool ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
        link.resize(static_cast<size_t>(n));
        target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    return false;
}

// ".NAME." + "PID-N-STAMP" + ".tmp": the process id of a temporary of target, or nothing for other names.
std::optional<pid_t> TemporaryOwner(const std::string& targetName, const std::string& name) {
    const std::string prefix = "." + targetName + ".", suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int dashes = 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        const char c = middle[i];
        if (c == '-') {
            // Three non-empty groups of digits.
            if (i == 0 || middle[i - 1] == '-' || ++dashes > 2) return std::nullopt;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (dashes != 2 || middle.back() == '-') return std::nullopt;
    const std::string pid = middle.substr(0, middle.find('-'));
    if (pid.size() > 9) return std::nullopt;
    return static_cast<pid_t>(std::stol(pid));
}

// Removes the temporaries of target whose writer no longer runs (killed midway). Those of a running
// writer are its own business.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target), name = NameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = TemporaryOwner(name, entry->d_name);
        if (!pid || *pid <= 0) continue;
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a new file next to target under a name nobody else uses (O_EXCL), with the given mode (the
// umask applies).
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string base = FolderOf(target) + "/." + NameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = base + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(stamp & 0xFFFFFF) + ".tmp";
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the new file the old one's owner, group and mode, before anything is written into it. The owner
// and group are kept where the process may set them; where the group cannot be kept, the group bits are
// narrowed to what everyone may do, so that no one gains access the old file did not give.
bool TakeOverIdentity(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    mode_t mode = old.st_mode & 07777;
    if (now.st_gid != old.st_gid) mode &= static_cast<mode_t>(~070 | ((mode & 07) << 3));
    return ::fchmod(fd, mode) == 0;
}

// A regular file the user may not write is left alone. The superuser may write anything, so for it a
// file with no write bit at all counts as read-only.
bool MayReplace(const std::string& target, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Writes into an existing device, FIFO or socket as it stands; a FIFO with no reader fails at once.
bool WriteInto(const std::string& target, std::string_view bytes) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || !ClearNonBlocking(fd.get())) return false;
    const bool ok = WriteAll(fd.get(), bytes);
    return fd.Close() && ok;
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; a failure here leaves a correct file, so it is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

CFile OpenRegularFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return CFile();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ClearNonBlocking(fd.get())) return CFile();
    std::FILE* f = ::fdopen(fd.get(), "rb");
    if (!f) return CFile();
    fd.release();
    return CFile(f);
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t maxBytes) {
    CFile f = OpenRegularFile(path);
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > maxBytes) return std::nullopt;
        if (n < sizeof chunk) break;
    }
    if (std::ferror(f.get())) return std::nullopt;
    return bytes;
}

CFile OpenForWriting(const std::string& path) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() < 0 || !ClearNonBlocking(fd.get())) return CFile();
    std::FILE* f = ::fdopen(fd.get(), "w");
    if (!f) return CFile();
    fd.release();
    return CFile(f);
}

bool ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceRules& rules) {
    std::string target;
    if (path.empty() || !ResolveLinks(path, target)) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) {
        const bool special = S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode) || S_ISFIFO(old.st_mode) || S_ISSOCK(old.st_mode);
        return special && rules.writeIntoSpecialFiles && WriteInto(target, bytes);
    }
    if (exists && !MayReplace(target, old)) return false;

    RemoveStaleTemporaries(target);
    std::string temp;
    // An existing file's copy starts owner-only and takes the old identity before the first byte.
    Fd fd(CreateTemporary(target, exists ? 0600 : rules.newFileMode, temp));
    if (fd.get() < 0) return false;
    bool ok = !exists || TakeOverIdentity(fd.get(), old);
    ok = ok && WriteAll(fd.get(), bytes);
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool ReadBoundedLine(std::FILE* file, std::string& line, size_t maxBytes, bool& tooLong) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() == maxBytes) {
            tooLong = true;
            break;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace lumbra
