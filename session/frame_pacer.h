#pragma once
// Limit Speed: the deadlines of the counted frames, one every 1/60 s on a monotonic clock, and the wait for
// one of them. Qt-free, with the clock and the sleep passed in, so the timing can be tested without waiting.
#include <chrono>
#include <cstdint>
#include <functional>

namespace lumbra {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // One frame of the console: 1/60 s, exactly (kept as a count of these, never rounded to nanoseconds).
    using Frames = std::chrono::duration<int64_t, std::ratio<1, 60>>;

    // The deadline of the next counted frame, given the time now. Deadlines follow each other by exactly
    // 1/60 s from the first one (which is now), so rounding never adds up to a drift. A frame that comes
    // more than one frame's time after its deadline (a dialog was open, the host was slow, the emulation
    // was paused) starts the sequence again from now: the frames after a stall are not raced through to
    // catch up.
    TimePoint NextDeadline(TimePoint now);

    // Forgets the sequence: the next frame starts a new one from its own time.
    void Restart() { started_ = false; }

private:
    bool started_ = false;
    TimePoint origin_{};
    int64_t count_ = 0;
};

// Waits until the clock reaches the deadline. sleep(d) must let events run and return after about d at the
// latest (it may return sooner, when events arrived); it is called only while the deadline lies ahead, so a
// deadline already passed returns at once.
void WaitUntil(FramePacer::TimePoint deadline, const std::function<FramePacer::TimePoint()>& now,
               const std::function<void(std::chrono::nanoseconds)>& sleep);

}  // namespace lumbra
