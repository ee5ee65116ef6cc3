#include "desktop/present_gate.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

void PresentGate::SetRefreshRate(double refreshHz) {
    if (!(refreshHz >= 1.0) || !std::isfinite(refreshHz)) refreshHz = 60.0;
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
}

bool PresentGate::Offer(Clock::time_point now, bool paced) {
    if (!paced && started_ && now - last_ < interval_) return false;
    Presented(now);
    return true;
}

std::string SpeedText(long frames, double seconds) {
    const double speed = seconds > 0 ? static_cast<double>(frames) / seconds / 60.0 : 0.0;
    const long shown = std::max(1L, std::lround(speed));
    std::string text = "x";
    text += std::to_string(shown);
    return text;
}

}  // namespace lumbra
