#pragma once
// Counts frames from the first entry of the run loop, ends the run after a number of frames, and prints the
// measurement line of --bench. Shared by the headless and the desktop program.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/emu.h"

namespace lumbra {

class MeasuredRun : public RunObserver {
public:
    explicit MeasuredRun(std::optional<long> frames) : limit_(frames) {}

    void LoopEntered(Emu& emu) override;
    void FrameCounted(Emu& emu) override;

    long frames() const { return frames_; }
    // "frames: N  seconds: S  fps: F  instructions: I  mips: M" on stdout, and after it, when frame intervals
    // are recorded, "frame intervals: mean A ms  p99 B ms  max C ms"; while rewind's history is kept,
    // "rewind history: N states  B KiB  F frames  K KiB a minute".
    void PrintBench(const Emu& emu) const;

    // The window's count of pictures handed to the screen: PrintBench then also prints
    // "presented: N  fps: F" (counted from the first entry of the loop).
    void CountPresented(std::function<long()> presented) { presented_ = std::move(presented); }

    // Records the time between counted frames (the desktop does, when Limit Speed paces the run).
    void RecordIntervals() { recordIntervals_ = true; }
    const std::vector<double>& intervalsMs() const { return intervalsMs_; }

protected:
    // At the first entry of the loop, before the first block.
    virtual void Started(Emu&) {}
    // After each counted frame, before the frame limit is looked at; frames() is already the new count.
    virtual void Counted(Emu&) {}

private:
    void PauseAtLimit(Emu& emu) const;

    std::optional<long> limit_;
    long frames_ = 0;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
    uint64_t instructionsAtStart_ = 0;
    bool recordIntervals_ = false;
    std::chrono::steady_clock::time_point lastFrame_;
    std::vector<double> intervalsMs_;
    std::function<long()> presented_;
    long presentedAtStart_ = 0;
};

struct IntervalSummary {
    double mean = 0, p99 = 0, max = 0;
};
// Mean, 99th percentile (the smallest value that at least 99% of the values do not exceed) and maximum;
// all 0 for no values.
IntervalSummary SummarizeIntervals(std::vector<double> values);

}  // namespace lumbra
