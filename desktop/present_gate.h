#pragma once
// When the window hands a drawn picture to the screen. Paced play presents every drawn frame, as it comes.
// When nothing paces the emulation (Limit Speed off, or fast-forward held), frames are drawn far faster than
// any screen shows them, and presenting each one would bound the emulation by the cost of painting: then at
// most one picture is presented per screen refresh, the latest one, and the frames drawn in between are
// drawn (and read by snapshots) as always but never copied to the screen. Qt-free, with the time passed in.
#include <chrono>
#include <string>

namespace lumbra {

class PresentGate {
public:
    using Clock = std::chrono::steady_clock;

    // refreshHz: the screen's refresh rate; anything below 1 Hz (unknown) counts as 60 Hz.
    explicit PresentGate(double refreshHz = 60.0) { SetRefreshRate(refreshHz); }
    void SetRefreshRate(double refreshHz);
    Clock::duration interval() const { return interval_; }

    // A picture has been drawn at `now`: true when it goes to the screen now. Unpaced, false while less
    // than one refresh has passed since the last picture presented; the caller keeps what changed and
    // presents it at FlushTime() (or with the next picture that passes).
    bool Offer(Clock::time_point now, bool paced);
    // A picture was presented at `now` by other means (a held-back one flushed).
    void Presented(Clock::time_point now) { last_ = now; started_ = true; }
    // When the picture held back is due: one refresh after the last one presented.
    Clock::time_point FlushTime() const { return last_ + interval_; }

private:
    Clock::duration interval_{};
    Clock::time_point last_{};
    bool started_ = false;
};

// The speed shown while fast-forwarding: "x" and the frames counted per second over the console's 60,
// rounded to a whole number (at least 1).
std::string SpeedText(long frames, double seconds);

}  // namespace lumbra
