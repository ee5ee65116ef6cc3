// lumbra32: the desktop program, and the headless program with --headless.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/headless.h"

#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(lumbra::UsageText(), stdout);
            return 0;
        }
    }
    if (!args.empty() && args[0] == "--headless") {
        lumbra::HeadlessOptions options;
        std::string error;
        if (!lumbra::ParseHeadlessArgs({args.begin() + 1, args.end()}, options, error)) {
            std::fprintf(stderr, "lumbra32: %s\n", error.c_str());
            return 64;
        }
        return lumbra::RunHeadless(options);
    }
#ifdef LUMBRA_HAVE_GUI
    return RunDesktop(argc, argv, args);
#else
    std::fprintf(stderr, "lumbra32: this build has no desktop window; run it with --headless ROM\n");
    return 64;
#endif
}
