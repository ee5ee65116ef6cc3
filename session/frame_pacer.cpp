#include "session/frame_pacer.h"

namespace lumbra {

FramePacer::TimePoint FramePacer::NextDeadline(TimePoint now) {
    if (started_) {
        ++count_;
        const TimePoint deadline = origin_ + std::chrono::duration_cast<Clock::duration>(Frames(count_));
        if (now - deadline <= std::chrono::duration_cast<Clock::duration>(Frames(1))) return deadline;
    }
    started_ = true;
    origin_ = now;
    count_ = 0;
    return now;
}

void WaitUntil(FramePacer::TimePoint deadline, const std::function<FramePacer::TimePoint()>& now,
               const std::function<void(std::chrono::nanoseconds)>& sleep) {
    for (FramePacer::TimePoint t = now(); t < deadline; t = now()) sleep(deadline - t);
}

}  // namespace lumbra
