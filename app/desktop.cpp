// The desktop program's command line and its measured run (--frames, --bench).
#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "frontend/measured_run.h"
#include "ui/main_window.h"

namespace {

struct DesktopOptions {
    std::string home, rom;
    std::optional<long> frames;
    bool bench = false;
};

bool ParseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--home" || a == "--frames") {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--home") {
                o.home = v;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || v[0] == '-' || v[0] == '+' || v[0] == ' ') {
                error = "bad --frames value \"" + v + "\" (a whole number)";
                return false;
            }
            o.frames = n;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (o.rom.empty()) {
            o.rom = a;
        } else {
            error = "more than one ROM given (" + o.rom + ", " + a + ")";
            return false;
        }
    }
    if ((o.frames || o.bench) && o.rom.empty()) {
        error = "--frames and --bench need a ROM";
        return false;
    }
    return true;
}

}  // namespace

int RunDesktop(int argc, char** argv, const std::vector<std::string>& args) {
    DesktopOptions o;
    std::string error;
    if (!ParseDesktopArgs(args, o, error)) {
        std::fprintf(stderr, "lumbra32: %s\n", error.c_str());
        return 64;
    }
    QApplication app(argc, argv);
    lumbra::MainWindow window(o.home.empty() ? lumbra::ExecutableFolder() : o.home);
    lumbra::MeasuredRun run(o.frames);
    const bool measured = o.frames || o.bench;
    if (measured) window.emu().SetObserver(&run);
    window.show();  // maximized; the load handler runs here

    if (!o.rom.empty()) {
        // The ROM goes through the same Open command as the menu, its dialog answered with the ROM once.
        QTimer::singleShot(0, &window, [&] {
            window.AnswerNextOpen(o.rom);
            window.emu().MenuOpen();
            if (!measured) return;
            if (o.bench) run.PrintBench(window.emu());
            // The measured run ends through the event loop, so the window and the application are taken
            // down in order. A failed first open ends it like the headless one, with status 2.
            QCoreApplication::exit(window.emu().cart().RomLoaded ? 0 : 2);
        });
    }
    return app.exec();
}
#endif
