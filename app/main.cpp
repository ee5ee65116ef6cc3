// lumbra32: the desktop program, and the headless program with --headless.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/headless.h"
#include "frontend/version.h"
#include "settings/settings_folder.h"

#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"
#endif

#ifdef LUMBRA_HAVE_GUI
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace
#endif

int main(int argc, char** argv) {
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
    if (options.headless) return lumbra::RunHeadless(options);
#ifdef LUMBRA_HAVE_GUI
    // Without a display Qt would abort; a platform chosen by name (QT_QPA_PLATFORM=offscreen, vnc, linuxfb,
    // ...) needs none.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "lumbra32: no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n");
        return 64;
    }
    return RunDesktop(argc, argv, options);
#else
    std::fprintf(stderr, "lumbra32: this build has no desktop window; run it with --headless ROM\n");
    return 64;
#endif
}
