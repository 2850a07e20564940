#pragma once

#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"

#include <functional>

namespace corvane {

// One run of an animation in time, stepped on the main queue about 60 times a second: each step
// hands the eased progress (0 to 1) to the caller, who moves whatever it animates. The step
// aimed at the end is the last one and gets exactly 1, whatever the clock reads when it runs
// (a clock that counts whole nanoseconds or milliseconds can land it a rounding step short);
// a step that comes late ends the run too. Starting a new run replaces the one in progress,
// which takes no further steps, so what it moves goes on from wherever it got to. Destroying
// the timeline stops it. Main thread.
class Timeline {
public:
    enum class Easing {
        linear,
        // Fast at first, settling at the end: the cubic Bézier curve (0, 0), (0.58, 1).
        easeOut,
    };

    static constexpr Seconds stepInterval = 1.0 / 60;

    explicit Timeline(platform::Scheduler& scheduler);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Calls `step` with the eased progress at each step, the last time with exactly 1, and then
    // `finished`. A duration of 0 or less (or not finite) takes its one step at once. Either
    // callback may start another run.
    void run(double duration, Easing easing, std::function<void(double progress)> step,
             std::function<void()> finished = nullptr);
    // Ends the run where it is: no further step, and no `finished`.
    void stop();
    bool isRunning() const { return static_cast<bool>(next_); }

    // The progress an easing gives at a fraction of the duration (clamped to 0...1).
    static double eased(Easing easing, double fraction);

    static double interpolate(double from, double to, double progress) { return from + (to - from) * progress; }
    static Rect interpolate(const Rect& from, const Rect& to, double progress);

private:
    void scheduleStep(double remaining);
    void takeStep(bool aimedAtEnd);
    void finish();

    platform::Scheduler& scheduler_;
    double start_ = 0;
    double duration_ = 0;
    Easing easing_ = Easing::linear;
    std::function<void(double)> step_;
    std::function<void()> finished_;
    // The next step; empty while not running.
    platform::WorkItem next_;
};

} // namespace corvane
