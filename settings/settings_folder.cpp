/*
 * Picks the folder for the program's settings and can create one on request. SettingsFolderFor
 * gathers the executable's folder and the environment, and ChooseSettingsFolder turns them into a
 * path, the reason for it and a flag saying whether the folder may have to be made. Choosing only
 * looks at the disk; creation is left to MakeUserFolder, a separate call. Write access is judged
 * from mode bits for the effective user, without a trial file.
 */
#include "settings/settings_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lumbra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFile = "lumbra32.ini";
constexpr const char* kFolderName = "lumbra32";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An empty HOME counts as unset. The fallback looks up the effective user, the same identity
// FolderIsWritable judges.
std::string UserHome() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The link names the running executable whatever the working directory is; when it cannot be read,
// the working directory stands in.
std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

bool InGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    // Size 0 asks only for the count. The effective group is tested before this because the list
    // need not contain it.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid) return true;
    return false;
}

}  // namespace

bool FolderIsWritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return false;
    // Only one class of bits applies, owner before group before others: a folder of mode 0577 is
    // refused to its owner although everyone else may write in it.
    mode_t wanted = S_IWOTH | S_IXOTH;
    if (st.st_uid == ::geteuid())
        wanted = S_IWUSR | S_IXUSR;
    else if (InGroup(st.st_gid))
        wanted = S_IWGRP | S_IXGRP;
    return (st.st_mode & wanted) == wanted;
}

SettingsFolder ChooseSettingsFolder(const std::string& home, const FolderContext& context) {
    if (!home.empty()) return {home, SettingsFolder::Source::Home, false};
    std::error_code ec;
    const fs::path program = context.programFolder.empty() ? fs::path(".") : fs::path(context.programFolder);
    // Any kind of file under the name counts (a link, even a dangling one); a name that cannot be looked at
    // does not.
    const bool holdsFile = fs::exists(fs::symlink_status(program / kSettingsFile, ec));
    // An existing settings file wins even in a read-only folder, so its settings are not passed
    // over.
    if (holdsFile || FolderIsWritable(program.string()))
        return {program.string(), SettingsFolder::Source::ProgramFolder, false};
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base-directory rules say.
    fs::path config;
    if (!context.xdgConfigHome.empty() && context.xdgConfigHome[0] == '/')
        config = context.xdgConfigHome;
    else if (!context.userHome.empty())
        config = fs::path(context.userHome) / ".config";
    else
        return {program.string(), SettingsFolder::Source::ProgramFolder, false};  // nowhere else to go
    return {(config / kFolderName).string(), SettingsFolder::Source::UserConfig, true};
}

SettingsFolder SettingsFolderFor(const std::string& home) {
    return ChooseSettingsFolder(home, {ProgramFolder(), Env("XDG_CONFIG_HOME"), UserHome()});
}

std::string DescribeSettingsFolder(const SettingsFolder& folder) {
    const char* why = "";
    switch (folder.source) {
        case SettingsFolder::Source::Home: why = "given with --home"; break;
        case SettingsFolder::Source::ProgramFolder: why = "the program's folder"; break;
        case SettingsFolder::Source::UserConfig: why = "the user's configuration folder"; break;
    }
    return "settings folder: " + folder.path + " (" + why + ")";
}

bool MakeUserFolder(const std::string& path) {
    if (path.empty()) return false;
    std::string sofar;
    const fs::path p(path);
    for (const fs::path& part : p) {
        sofar = sofar.empty() ? part.string() : (fs::path(sofar) / part).string();
        // "/a/b/" splits into "/", "a", "b" and an empty last part; only the two names need a
        // mkdir.
        if (part == "/" || part.empty()) continue;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also the answer when a plain file has the name, so the result rests on this check.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace lumbra
