// latency_run: the time from a key press to a changed picture in a program's window, as a user sees it.
//
//   latency_run [--trials N] [--key NAME] [--settle MS] [--timeout MS] [--min-changed PIXELS] -- PROGRAM ARGS...
//
// For each trial it starts PROGRAM ARGS under the display of $DISPLAY, waits for the program's window (the
// largest viewable window whose _NET_WM_PID is the program's) and then --settle milliseconds (default 1500)
// more, presses the key (an X keysym name, default "s") through the XTest extension at a random moment of a
// frame (once the picture has been quiet for 60 ms, on top and with the keyboard), and reads the window's
// pixels from the X server (MIT-SHM) as fast as it can until at least
// --min-changed pixels (default 5000) differ from the picture just before the press; the time from the press
// to that picture is the trial's figure. Small changes (a blinking text) stay under the threshold. The key is
// let go 50 ms after the press, and the program is ended (SIGTERM) after each trial.
//
// It prints one line per trial and then
//   "latency: median M ms  p10 A ms  p90 B ms  trials N"
// A measuring tool of bench/, not part of the program; built only when libXtst and libXext are installed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int trials = 20;
    std::string key = "s";
    int settleMs = 1500;
    int timeoutMs = 2000;
    long minChanged = 5000;
    std::vector<char*> program;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "latency_run: %s\n", why);
    std::fprintf(stderr,
                 "usage: latency_run [--trials N] [--key NAME] [--settle MS] [--timeout MS] [--min-changed PIXELS] "
                 "-- PROGRAM ARGS...\n");
    std::exit(64);
}

long Number(const char* text, long min, long max) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < min || v > max) Usage("bad number");
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) Usage("an option lacks its value");
        if (a == "--trials") o.trials = static_cast<int>(Number(argv[++i], 1, 10000));
        else if (a == "--key") o.key = argv[++i];
        else if (a == "--settle") o.settleMs = static_cast<int>(Number(argv[++i], 0, 600000));
        else if (a == "--timeout") o.timeoutMs = static_cast<int>(Number(argv[++i], 1, 600000));
        else if (a == "--min-changed") o.minChanged = Number(argv[++i], 1, 1L << 30);
        else Usage("unknown option");
    }
    if (i >= argc - 1) Usage("no program given after --");
    for (++i; i < argc; ++i) o.program.push_back(argv[i]);
    o.program.push_back(nullptr);
    return o;
}

// The process id a window names in _NET_WM_PID, or 0.
long WindowPid(Display* d, Window w) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The largest viewable window of the process, searched through the whole tree (a window manager puts
// its frame around the program's window).
void FindWindow(Display* d, Window w, long pid, Window& best, long& bestArea) {
    XWindowAttributes a;
    if (WindowPid(d, w) == pid && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
        const long area = static_cast<long>(a.width) * a.height;
        if (area > bestArea) {
            best = w;
            bestArea = area;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) FindWindow(d, children[i], pid, best, bestArea);
    if (children) XFree(children);
}

// The window's picture read through shared memory.
class Grabber {
public:
    Grabber(Display* d, Window w) : d_(d), w_(w) {
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        image_ = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
        if (!image_) return;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(d, &shm_);
        XSync(d, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone as soon as both sides let go
        ok_ = true;
    }
    ~Grabber() {
        if (!image_) return;
        if (ok_) {
            XShmDetach(d_, &shm_);
            shmdt(shm_.shmaddr);
        }
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    bool ok() const { return ok_; }
    // A copy of the window's pixels now; empty when the window has gone.
    bool Grab(std::vector<uint32_t>& out) {
        if (!XShmGetImage(d_, w_, image_, 0, 0, AllPlanes)) return false;
        const size_t words = static_cast<size_t>(image_->bytes_per_line) / 4 * image_->height;
        out.assign(reinterpret_cast<uint32_t*>(image_->data), reinterpret_cast<uint32_t*>(image_->data) + words);
        return true;
    }
    long Changed(const std::vector<uint32_t>& before) {
        if (!XShmGetImage(d_, w_, image_, 0, 0, AllPlanes)) return -1;
        const auto* now = reinterpret_cast<const uint32_t*>(image_->data);
        long n = 0;
        const size_t words = std::min(before.size(), static_cast<size_t>(image_->bytes_per_line) / 4 * image_->height);
        for (size_t i = 0; i < words; ++i) n += (now[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
        return n;
    }

private:
    Display* d_;
    Window w_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool ok_ = false;
};

int ErrorHandler(Display*, XErrorEvent*) { return 0; }  // a window that goes away mid-search is no fault

// One trial: milliseconds from the press to the changed picture, or a negative number on failure.
double Trial(Display* d, const Options& o, std::mt19937& random) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The program's own messages would mix with the figures.
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execvp(o.program[0], o.program.data());
        std::_Exit(127);
    }
    double result = -1;
    Window w = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!w && Clock::now() < deadline) {
        long area = 0;
        FindWindow(d, DefaultRootWindow(d), child, w, area);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(child, nullptr, WNOHANG) == child) return -2;
    }
    if (w) {
        std::this_thread::sleep_for(std::chrono::milliseconds(o.settleMs));
        // On top and with the keyboard: nothing else covers the pixels read, and the key reaches it.
        XRaiseWindow(d, w);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
        Grabber grab(d, w);
        std::vector<uint32_t> before;
        const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(o.key.c_str()));
        // The picture must be quiet before the press (nothing else changing it by more than the threshold
        // within a few frames), or the change seen would not be the key's.
        bool quiet = false;
        for (int tries = 0; grab.ok() && !quiet && tries < 40; ++tries) {
            if (!grab.Grab(before)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const long changed = grab.Changed(before);
            quiet = changed >= 0 && changed < o.minChanged;
        }
        if (grab.ok() && code && quiet) {
            // A random moment within a frame, so that the figures sample the whole frame.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 16667)(random)));
            if (grab.Grab(before)) {
                XTestFakeKeyEvent(d, code, True, CurrentTime);
                XSync(d, False);
                const auto pressed = Clock::now();
                bool released = false;
                for (;;) {
                    const auto now = Clock::now();
                    if (!released && now - pressed > std::chrono::milliseconds(50)) {
                        XTestFakeKeyEvent(d, code, False, CurrentTime);
                        XSync(d, False);
                        released = true;
                    }
                    if (now - pressed > std::chrono::milliseconds(o.timeoutMs)) break;
                    const long changed = grab.Changed(before);
                    if (changed < 0) break;
                    if (changed >= o.minChanged) {
                        result = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                        break;
                    }
                }
                if (!released) XTestFakeKeyEvent(d, code, False, CurrentTime);
                XSync(d, False);
            }
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return result;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double rank = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(rank)), hi = static_cast<size_t>(std::ceil(rank));
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "latency_run: cannot open the display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor) || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "latency_run: the display lacks the XTEST or MIT-SHM extension\n");
        return 1;
    }
    XSetErrorHandler(ErrorHandler);
    std::mt19937 random(std::random_device{}());
    std::vector<double> times;
    for (int t = 0; t < o.trials; ++t) {
        const double ms = Trial(d, o, random);
        if (ms < 0) {
            std::printf("trial %d: no changed picture\n", t + 1);
        } else {
            std::printf("trial %d: %.1f ms\n", t + 1, ms);
            times.push_back(ms);
        }
        std::fflush(stdout);
    }
    XCloseDisplay(d);
    if (times.empty()) {
        std::fprintf(stderr, "latency_run: no trial saw the picture change\n");
        return 1;
    }
    std::printf("latency: median %.1f ms  p10 %.1f ms  p90 %.1f ms  trials %zu\n", Percentile(times, 0.5),
                Percentile(times, 0.1), Percentile(times, 0.9), times.size());
    return 0;
}
