#pragma once
// Which folder holds the settings file lumbra32.ini and the snapshot snap001.bmp.
//
//   1. --home DIR, when given;
//   2. the program's own folder, when it already holds lumbra32.ini or the user may write in it (a copy run
//      from its build or unpacked folder keeps everything beside it);
//   3. otherwise the user's configuration folder: $XDG_CONFIG_HOME/lumbra32 when XDG_CONFIG_HOME is an
//      absolute path, else $HOME/.config/lumbra32. It is created, mode 0700, at the first write.
#include <string>

namespace lumbra {

struct SettingsFolder {
    enum class Source { Home, ProgramFolder, UserConfig };
    std::string path;
    Source source = Source::Home;
    // Missing folders on the way are made (mode 0700) before the first file is written into it.
    bool createOnWrite = false;
};

// The environment the choice reads, passed in so that it can be tested.
struct FolderContext {
    std::string programFolder;
    std::string xdgConfigHome;  // empty when unset
    std::string userHome;       // $HOME, or the password database's home when HOME is unset
};

SettingsFolder ChooseSettingsFolder(const std::string& home, const FolderContext& context);

// The choice for this process: its executable's folder and its environment.
SettingsFolder SettingsFolderFor(const std::string& home);

// One line for --help: "settings folder: PATH (why)".
std::string DescribeSettingsFolder(const SettingsFolder& folder);

// Whether the folder's permission bits let this user create files in it (write and search), on a file
// system mounted for writing. The bits are judged for the super-user too, who would otherwise pass every
// test and write beside a program installed for everyone.
bool FolderIsWritable(const std::string& path);

// Makes path and any missing folder above it with mode 0700; true when path is a folder afterwards.
bool MakeUserFolder(const std::string& path);

}  // namespace lumbra
