#include "Quillmont/windows/interaction/PanelAnimation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

PanelAnimation::PanelAnimation(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

PanelAnimation::~PanelAnimation() { stop(); }

void PanelAnimation::run(double duration, Timing timing, std::function<void(double progress)> step) {
    stop();
    start_ = scheduler_.uptime();
    duration_ = std::isfinite(duration) ? std::max(duration, 0.0) : 0.0;
    timing_ = timing;
    step_ = std::move(step);
    if (duration_ <= 0) {
        auto last = std::move(step_);
        step_ = {};
        if (last) last(1);
        return;
    }
    next_ = scheduler_.after(std::min(stepInterval, duration_), [this] { takeStep(); });
}

void PanelAnimation::stop() {
    next_.cancel();
    next_ = {};
    step_ = {};
}

void PanelAnimation::takeStep() {
    double remaining = start_ + duration_ - scheduler_.uptime();
    // Within a nanosecond of the end counts as the end: the clock keeps whole nanoseconds.
    bool last = remaining <= 1e-9;
    // The step may start another run of this animation; it must not be overwritten here.
    auto step = step_;
    if (last) {
        next_ = {};
        step_ = {};
    } else {
        next_ = scheduler_.after(std::min(stepInterval, remaining), [this] { takeStep(); });
    }
    if (step) step(last ? 1.0 : eased(timing_, 1 - remaining / duration_));
}

double PanelAnimation::eased(Timing timing, double fraction) {
    double t = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
    if (timing == Timing::linear || t == 0 || t == 1) return t;
    // Solve x(s) = t on the curve, then read y(s); x is increasing, so halving the interval
    // converges without fail.
    constexpr double x1 = 0.58;
    auto x = [](double s) { return 3 * (1 - s) * s * s * x1 + s * s * s; };
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        double middle = (low + high) / 2;
        (x(middle) < t ? low : high) = middle;
    }
    double s = (low + high) / 2;
    return 3 * (1 - s) * s * s + s * s * s;
}

Rect PanelAnimation::interpolate(const Rect& from, const Rect& to, double progress) {
    return Rect(interpolate(from.origin.x, to.origin.x, progress), interpolate(from.origin.y, to.origin.y, progress),
                interpolate(from.size.width, to.size.width, progress),
                interpolate(from.size.height, to.size.height, progress));
}

} // namespace corvane
