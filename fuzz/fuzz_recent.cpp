// libFuzzer target for File > Recent's stored form: arbitrary file names (the input split at NUL bytes),
// encoded and decoded, and stored in a settings file and read back.
//
// Checks (abort on failure):
// - Decode(Encode(name)) is the name, for every name;
// - the list written to a settings file (which holds other settings too) reads back as the same list: the
//   non-empty names, each once, at most five; and the other settings read as before.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "desktop/recent_files.h"
#include "settings/ini.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "fuzz_recent: %s: \"%s\"\n", what, name.c_str());
    std::abort();
}

constexpr const char* kOther = "[Options]\r\nResolution=512x480\r\n[Recent]\r\nFile4=/old/one.nes\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names, list;
    for (size_t at = 0; at <= input.size();) {
        const size_t end = std::min(input.find('\0', at), input.size());
        names.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& name : names) {
        if (lumbra::recent::Decode(lumbra::recent::Encode(name)) != name) Fail("Decode(Encode(x)) is not x", name);
        if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end() &&
            list.size() < static_cast<size_t>(lumbra::recent::kMaxFiles))
            list.push_back(name);
    }

    // A fresh folder per input under $TMPDIR (default /tmp), removed afterwards.
    const lumbra::test::TempDir folder("lumbra32-fuzz-recent");
    if (!lumbra::ReplaceFile(lumbra::SettingsPath(folder.path()), kOther)) return 0;
    const lumbra::Ini ini(folder.path());
    lumbra::recent::Write(ini, list);
    if (lumbra::recent::Read(ini) != list) Fail("the list read back differs from the one written", input);
    if (ini.ReadSetting("Options", "Resolution") != "512x480") Fail("another setting changed", input);
    return 0;
}
