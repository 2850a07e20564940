#include "Quillmont/windows/interaction/Timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

Timeline::Timeline(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

Timeline::~Timeline() { stop(); }

void Timeline::run(double duration, Easing easing, std::function<void(double progress)> step,
                   std::function<void()> finished) {
    stop();
    start_ = scheduler_.uptime();
    duration_ = std::isfinite(duration) ? std::max(duration, 0.0) : 0.0;
    easing_ = easing;
    step_ = std::move(step);
    finished_ = std::move(finished);
    if (duration_ <= 0) {
        finish();
        return;
    }
    scheduleStep(duration_);
}

void Timeline::stop() {
    next_.cancel();
    next_ = {};
    step_ = {};
    finished_ = {};
}

void Timeline::scheduleStep(double remaining) {
    // Aimed at the end, the step is the last one even if the clock reads a little short then:
    // asking again for the rest, rounded to no delay, would never end.
    const bool aimedAtEnd = remaining <= stepInterval;
    next_ = scheduler_.after(aimedAtEnd ? remaining : stepInterval, [this, aimedAtEnd] { takeStep(aimedAtEnd); });
}

void Timeline::takeStep(bool aimedAtEnd) {
    const double remaining = start_ + duration_ - scheduler_.uptime();
    if (aimedAtEnd || remaining <= 0) {
        finish();
        return;
    }
    // The step may start another run; it must not be overwritten here.
    auto step = step_;
    scheduleStep(remaining);
    if (step) step(eased(easing_, 1 - remaining / duration_));
}

void Timeline::finish() {
    next_ = {};
    auto step = std::exchange(step_, {});
    auto finished = std::exchange(finished_, {});
    if (step) step(1.0);
    if (finished) finished();
}

double Timeline::eased(Easing easing, double fraction) {
    double t = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
    if (easing == Easing::linear || t == 0 || t == 1) return t;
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

Rect Timeline::interpolate(const Rect& from, const Rect& to, double progress) {
    return Rect(interpolate(from.origin.x, to.origin.x, progress), interpolate(from.origin.y, to.origin.y, progress),
                interpolate(from.size.width, to.size.width, progress),
                interpolate(from.size.height, to.size.height, progress));
}

} // namespace corvane
