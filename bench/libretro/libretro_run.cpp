// A measuring tool: runs a libretro core (a shared library) headless on a cartridge for N frames and prints
// the frames per second, so that another emulator's speed can be read on the same machine in the same run.
//
//   libretro_run CORE.so ROM [--frames N] [--input SCRIPT]
//
// The few entry points of the libretro interface that are needed are declared here (the interface is a
// plain C ABI); the core is loaded with dlopen and nothing of it is linked into any other program. The
// picture and the sound are thrown away; the pad follows the same FRAME:KEYS script as the emulator's
// --input (Z = A, X = B, A = Select, S = Start, U D L R the cross), so both run the same game.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// --- the libretro C interface, as far as it is used --------------------------------------------------------

struct GameInfo {
    const char* path;
    const void* data;
    size_t size;
    const char* meta;
};

using EnvironmentFn = bool (*)(unsigned cmd, void* data);
using VideoRefreshFn = void (*)(const void* data, unsigned width, unsigned height, size_t pitch);
using AudioSampleFn = void (*)(int16_t left, int16_t right);
using AudioBatchFn = size_t (*)(const int16_t* data, size_t frames);
using InputPollFn = void (*)();
using InputStateFn = int16_t (*)(unsigned port, unsigned device, unsigned index, unsigned id);

constexpr unsigned kEnvGetSystemDirectory = 9;
constexpr unsigned kEnvSetPixelFormat = 10;
constexpr unsigned kEnvGetSaveDirectory = 31;
constexpr unsigned kDeviceJoypad = 1;
// Joypad button ids of the interface: B 0, Select 2, Start 3, Up 4, Down 5, Left 6, Right 7, A 8.
constexpr unsigned kJoypadB = 0, kJoypadSelect = 2, kJoypadStart = 3, kJoypadUp = 4, kJoypadDown = 5,
                   kJoypadLeft = 6, kJoypadRight = 7, kJoypadA = 8;

// --- the run -------------------------------------------------------------------------------------------

struct Step {
    long frame;
    uint16_t buttons;  // bit n = joypad id n held
};

std::vector<Step> g_script;
size_t g_next = 0;
long g_frame = 0;
uint16_t g_held = 0;
std::string g_folder = "/tmp";

bool Environment(unsigned cmd, void* data) {
    switch (cmd) {
        case kEnvGetSystemDirectory:
        case kEnvGetSaveDirectory:
            *static_cast<const char**>(data) = g_folder.c_str();
            return true;
        case kEnvSetPixelFormat:
            return true;  // whatever the core draws in, the picture is not looked at
        default:
            return false;
    }
}
void VideoRefresh(const void*, unsigned, unsigned, size_t) {}
void AudioSample(int16_t, int16_t) {}
size_t AudioBatch(const int16_t*, size_t frames) { return frames; }
void InputPoll() {}
int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
    if (port != 0 || device != kDeviceJoypad || id > 15) return 0;
    return (g_held >> id) & 1;
}

bool ParseScript(const std::string& text, std::vector<Step>& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        Step s{std::strtol(item.substr(0, colon).c_str(), nullptr, 10), 0};
        for (char c : item.substr(colon + 1)) {
            switch (c) {
                case 'Z': s.buttons |= 1u << kJoypadA; break;
                case 'X': s.buttons |= 1u << kJoypadB; break;
                case 'A': s.buttons |= 1u << kJoypadSelect; break;
                case 'S': s.buttons |= 1u << kJoypadStart; break;
                case 'U': s.buttons |= 1u << kJoypadUp; break;
                case 'D': s.buttons |= 1u << kJoypadDown; break;
                case 'L': s.buttons |= 1u << kJoypadLeft; break;
                case 'R': s.buttons |= 1u << kJoypadRight; break;
                case '-': break;
                default: return false;
            }
        }
        out.push_back(s);
        start = comma + 1;
    }
    return true;
}

template <typename F>
F Symbol(void* lib, const char* name) {
    void* p = dlsym(lib, name);
    if (!p) {
        std::fprintf(stderr, "libretro_run: the core has no %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(p);
}

int Usage() {
    std::fprintf(stderr, "usage: libretro_run CORE.so ROM [--frames N] [--input FRAME:KEYS,...]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const char* corePath = argv[1];
    const char* romPath = argv[2];
    long frames = 10000;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--input" && i + 1 < argc) {
            if (!ParseScript(argv[++i], g_script)) return Usage();
        } else {
            return Usage();
        }
    }
    if (frames <= 0) return Usage();

    std::ifstream in(romPath, std::ios::binary);
    const std::vector<char> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rom.empty()) {
        std::fprintf(stderr, "libretro_run: cannot read %s\n", romPath);
        return 2;
    }

    void* lib = dlopen(corePath, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "libretro_run: %s\n", dlerror());
        return 2;
    }
    Symbol<void (*)(EnvironmentFn)>(lib, "retro_set_environment")(&Environment);
    Symbol<void (*)(VideoRefreshFn)>(lib, "retro_set_video_refresh")(&VideoRefresh);
    Symbol<void (*)(AudioSampleFn)>(lib, "retro_set_audio_sample")(&AudioSample);
    Symbol<void (*)(AudioBatchFn)>(lib, "retro_set_audio_sample_batch")(&AudioBatch);
    Symbol<void (*)(InputPollFn)>(lib, "retro_set_input_poll")(&InputPoll);
    Symbol<void (*)(InputStateFn)>(lib, "retro_set_input_state")(&InputState);
    Symbol<void (*)()>(lib, "retro_init")();
    const GameInfo game{romPath, rom.data(), rom.size(), nullptr};
    if (!Symbol<bool (*)(const GameInfo*)>(lib, "retro_load_game")(&game)) {
        std::fprintf(stderr, "libretro_run: the core refused %s\n", romPath);
        return 2;
    }
    const auto run = Symbol<void (*)()>(lib, "retro_run");

    const auto start = std::chrono::steady_clock::now();
    for (g_frame = 0; g_frame < frames; ++g_frame) {
        while (g_next < g_script.size() && g_script[g_next].frame <= g_frame) g_held = g_script[g_next++].buttons;
        run();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames: %ld  seconds: %.3f  fps: %.1f\n", frames, s, s > 0 ? frames / s : 0.0);
    std::fflush(stdout);

    Symbol<void (*)()>(lib, "retro_unload_game")();
    Symbol<void (*)()>(lib, "retro_deinit")();
    return 0;
}
