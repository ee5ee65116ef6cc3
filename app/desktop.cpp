// The desktop program's command line and its measured run (--frames, --bench).
#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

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

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// Counts frames (drawn or skipped) from the first loop entry, and pauses the run after the requested number.
class MeasuredRun : public lumbra::RunObserver {
public:
    explicit MeasuredRun(std::optional<long> frames) : limit_(frames) {}

    void LoopEntered(lumbra::Emu& emu) override {
        if (!started_) {
            started_ = true;
            start_ = std::chrono::steady_clock::now();
            instructionsAtStart_ = emu.machine().TotalInstructions;
        }
        if (limit_ && frames_ >= *limit_) emu.flags().Paused = true;
    }
    void FrameCounted(lumbra::Emu& emu) override {
        ++frames_;
        if (limit_ && frames_ >= *limit_) emu.flags().Paused = true;
    }

    void PrintBench(lumbra::Emu& emu) const {
        const double s =
            started_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() : 0.0;
        const uint64_t n = emu.machine().TotalInstructions - instructionsAtStart_;
        std::printf("frames: %ld  seconds: %.3f  fps: %.1f  instructions: %llu  mips: %.1f\n", frames_, s,
                    s > 0 ? frames_ / s : 0.0, static_cast<unsigned long long>(n), s > 0 ? n / s / 1e6 : 0.0);
        std::fflush(stdout);
    }

private:
    std::optional<long> limit_;
    long frames_ = 0;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
    uint64_t instructionsAtStart_ = 0;
};

}  // namespace

int RunDesktop(int argc, char** argv, const std::vector<std::string>& args) {
    DesktopOptions o;
    std::string error;
    if (!ParseDesktopArgs(args, o, error)) {
        std::fprintf(stderr, "lumbra32: %s\n", error.c_str());
        return 64;
    }
    QApplication app(argc, argv);
    MainWindow window(o.home.empty() ? ExecutableFolder() : o.home);
    MeasuredRun run(o.frames);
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
