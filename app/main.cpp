// lumbra32: the desktop program, and the headless program with --headless.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/headless.h"

#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"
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
        return 0;
    }
    if (options.headless) return lumbra::RunHeadless(options);
#ifdef LUMBRA_HAVE_GUI
    return RunDesktop(argc, argv, options);
#else
    std::fprintf(stderr, "lumbra32: this build has no desktop window; run it with --headless ROM\n");
    return 64;
#endif
}
