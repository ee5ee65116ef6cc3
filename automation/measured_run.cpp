#include "automation/measured_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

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
        lastFrame_ = start_;
        if (presented_) presentedAtStart_ = presented_();
        Started(emu);
    }
    PauseAtLimit(emu);
}

void MeasuredRun::FrameCounted(Emu& emu) {
    ++frames_;
    if (recordIntervals_) {
        const auto now = std::chrono::steady_clock::now();
        intervalsMs_.push_back(std::chrono::duration<double, std::milli>(now - lastFrame_).count());
        lastFrame_ = now;
    }
    Counted(emu);
    PauseAtLimit(emu);
}

void MeasuredRun::PrintBench(const Emu& emu) const {
    const double s = started_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() : 0.0;
    const uint64_t n = const_cast<Emu&>(emu).machine().TotalInstructions - instructionsAtStart_;
    std::printf("frames: %ld  seconds: %.3f  fps: %.1f  instructions: %llu  mips: %.1f\n", frames_, s,
                s > 0 ? frames_ / s : 0.0, static_cast<unsigned long long>(n), s > 0 ? n / s / 1e6 : 0.0);
    if (presented_) {
        const long shown = presented_() - presentedAtStart_;
        std::printf("presented: %ld  fps: %.1f\n", shown, s > 0 ? shown / s : 0.0);
    }
    if (const RewindHistory* h = emu.history(); h && !h->Empty()) {
        // What rewind's history holds, and what a minute of play costs it (60 x 60 frames).
        const long frames = h->NewestFrame() - h->OldestFrame() + 1;
        std::printf("rewind history: %zu states  %.1f KiB  %ld frames  %.1f KiB a minute\n", h->states(),
                    static_cast<double>(h->bytes()) / 1024.0, frames,
                    frames > 0 ? static_cast<double>(h->bytes()) / 1024.0 * 3600.0 / static_cast<double>(frames) : 0.0);
    }
    if (recordIntervals_) {
        const IntervalSummary sum = SummarizeIntervals(intervalsMs_);
        std::printf("frame intervals: mean %.2f ms  p99 %.2f ms  max %.2f ms\n", sum.mean, sum.p99, sum.max);
    }
    std::fflush(stdout);
}

IntervalSummary SummarizeIntervals(std::vector<double> values) {
    IntervalSummary sum;
    if (values.empty()) return sum;
    std::sort(values.begin(), values.end());
    sum.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
    sum.p99 = values[std::max<size_t>(rank, 1) - 1];
    sum.max = values.back();
    return sum;
}

}  // namespace lumbra
