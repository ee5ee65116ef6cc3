// lumbra32: the desktop program, and the headless program with --headless.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "automation/command_line.h"
#include "automation/file_clash.h"
#include "automation/headless.h"
#include "automation/version.h"
#include "settings/settings_folder.h"

#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps caches it never frees; a window that ends at once on a fatal message (std::exit from
// inside the event loop) still holds them. They are not this program's leak, so a sanitizer build of the
// program does not report them and ends with its own status.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#ifdef LUMBRA_HAVE_GUI
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether Qt would look for an X11 or Wayland display: no platform named, or one of those two named
// ("xcb", "wayland", "wayland-egl", with or without ":options").
bool NeedsDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) return true;
    const std::string name = std::string(platform).substr(0, std::string(platform).find(':'));
    return name == "xcb" || name.rfind("wayland", 0) == 0;
}

}  // namespace
#endif

namespace {

constexpr char kOutOfMemory[] = "lumbra32: out of memory (a file given may be too large to read)\n";

// An allocation that fails anywhere, in the emulator or in the window's toolkit, ends the program with one
// line and status 1 instead of an abort. Nothing is allocated on the way out.
[[noreturn]] void OutOfMemory() {
    const ssize_t written = ::write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1);
    (void)written;
    ::_exit(1);
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(OutOfMemory);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}

namespace {

int Run(int argc, char** argv) {
    lumbra::RunOptions options;
    std::string error;
    if (!lumbra::ParseCommandLine({argv + 1, argv + argc}, options, error)) {
        std::fprintf(stderr, "lumbra32: %s\n", error.c_str());
        return 64;
    }
    if (options.help) {
        std::fputs(lumbra::UsageText().c_str(), stdout);
        std::printf("\n%s\n", lumbra::DescribeSettingsFolder(lumbra::SettingsFolderFor(options.home)).c_str());
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", lumbra::VersionText().c_str());
        return 0;
    }
    // No output may name the file of an input or of another output; checked before anything is opened.
    if (const auto clash = lumbra::FindClash(lumbra::RunFiles(options, lumbra::SettingsFolderFor(options.home).path))) {
        std::fprintf(stderr, "lumbra32: %s\n", clash->c_str());
        return 64;
    }
    if (options.headless) return lumbra::RunHeadless(options);
#ifdef LUMBRA_HAVE_GUI
    // Without a display Qt would abort; other platforms chosen by name (QT_QPA_PLATFORM=offscreen, vnc,
    // linuxfb, ...) need none.
    if (NeedsDisplay() && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "lumbra32: no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n");
        return 64;
    }
    return RunDesktop(argc, argv, options);
#else
    std::fprintf(stderr, "lumbra32: this build has no desktop window; run it with --headless ROM\n");
    return 64;
#endif
}

}  // namespace
