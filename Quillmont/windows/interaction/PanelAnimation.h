#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Scheduler.h"

#include <functional>

namespace corvane {

// One animation of a floating panel, stepped on the main queue about 60 times a second until its
// duration has passed; the last step lands exactly at the end. Starting a new run replaces the
// one in progress, which takes no further steps, so a panel glides on from wherever it is.
// Destroying the animation stops it. Main thread.
class PanelAnimation {
public:
    enum class Timing {
        linear,
        // Fast at first, settling at the end: the cubic Bézier curve (0, 0), (0.58, 1).
        easeOut,
    };

    static constexpr double stepInterval = 1.0 / 60;

    explicit PanelAnimation(platform::Scheduler& scheduler);
    ~PanelAnimation();
    PanelAnimation(const PanelAnimation&) = delete;
    PanelAnimation& operator=(const PanelAnimation&) = delete;

    // Calls `step` with the eased progress (0 to 1) at each step; the last call gets exactly 1.
    // A duration of 0 or less takes its one step at once.
    void run(double duration, Timing timing, std::function<void(double progress)> step);
    void stop();
    bool isRunning() const { return static_cast<bool>(next_); }

    // The progress a timing curve gives at a fraction of the duration (clamped to 0...1).
    static double eased(Timing timing, double fraction);

    static double interpolate(double from, double to, double progress) { return from + (to - from) * progress; }
    static Rect interpolate(const Rect& from, const Rect& to, double progress);

private:
    void takeStep();

    platform::Scheduler& scheduler_;
    double start_ = 0;
    double duration_ = 0;
    Timing timing_ = Timing::linear;
    std::function<void(double)> step_;
    // The next step; empty while not running.
    platform::WorkItem next_;
};

} // namespace corvane
