#include "frontend/measured_run.h"

#include <cstdio>
#include <filesystem>

namespace lumbra {

void MeasuredRun::PauseAtLimit(Emu& emu) const {
    // Paused makes the loop end at the end of this block, as the Pause command does.
    if (limit_ && frames_ >= *limit_) emu.flags().Paused = true;
}

void MeasuredRun::LoopEntered(Emu& emu) {
    if (!started_) {
        started_ = true;
        start_ = std::chrono::steady_clock::now();
        instructionsAtStart_ = emu.machine().TotalInstructions;
        Started(emu);
    }
    PauseAtLimit(emu);
}

void MeasuredRun::FrameCounted(Emu& emu) {
    ++frames_;
    Counted(emu);
    PauseAtLimit(emu);
}

void MeasuredRun::PrintBench(const Emu& emu) const {
    const double s = started_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() : 0.0;
    const uint64_t n = const_cast<Emu&>(emu).machine().TotalInstructions - instructionsAtStart_;
    std::printf("frames: %ld  seconds: %.3f  fps: %.1f  instructions: %llu  mips: %.1f\n", frames_, s,
                s > 0 ? frames_ / s : 0.0, static_cast<unsigned long long>(n), s > 0 ? n / s / 1e6 : 0.0);
    std::fflush(stdout);
}

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace lumbra
