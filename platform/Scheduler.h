#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane {

namespace platform {

// Shared cancellation state of one scheduled piece of work. Implementations may attach a hook
// that runs once when the work is cancelled (the host stops its Qt timer there).
class CancelState {
public:
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Runs the hook at once when already cancelled.
    void setOnCancel(std::function<void()> hook);

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> onCancel_;
};

// Handle of delayed main-queue work. Copies refer to the same work; an empty handle does
// nothing. Cancelling work that already ran, or cancelling twice, is harmless.
class WorkItem {
public:
    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<CancelState> state) : state_(std::move(state)) {}

    void cancel() const;
    bool isCancelled() const;
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const WorkItem& a, const WorkItem& b) { return a.state_ == b.state_; }

private:
    std::shared_ptr<CancelState> state_;
};

// Handle of a repeating timer; invalidating it stops further firings.
class Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<CancelState> state) : state_(std::move(state)) {}

    void invalidate() const;
    bool isValid() const;
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const Timer& a, const Timer& b) { return a.state_ == b.state_; }

private:
    std::shared_ptr<CancelState> state_;
};

// The main queue. post() may be called from any thread and is how other threads hand results
// back; after() and every() are called on the main thread. Work always runs on the main thread,
// in the order it becomes due. No scheduling call may be made while holding a leaf lock
// (see LockChecks); doing so is reported in debug builds.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    void post(std::function<void()> work);
    // Runs work once, `seconds` from now (negative or NaN delays count as 0).
    WorkItem after(double seconds, std::function<void()> work);
    // Runs work every `seconds`, first `seconds` from now. Intervals below 0.1 ms (or NaN) are
    // raised to 0.1 ms, as the system's timers do.
    Timer every(double seconds, std::function<void()> work);

    // System uptime in seconds (a monotonic clock).
    virtual double uptime() const = 0;
    // The wall-clock time of day in the local time zone, in seconds since midnight, for time
    // stamps shown to the user. Never use it to measure intervals; uptime() is for that. The
    // default reads the system clock.
    virtual double localTimeOfDay() const;

    static constexpr double minimumInterval = 0.0001;
    static double clampedDelay(double seconds);
    static double clampedInterval(double seconds);

protected:
    virtual void schedulePost(std::function<void()> work) = 0;
    virtual void scheduleAfter(double seconds, std::shared_ptr<CancelState> state, std::function<void()> work) = 0;
    virtual void scheduleRepeating(double interval, std::shared_ptr<CancelState> state, std::function<void()> work) = 0;
};

} // namespace platform

} // namespace corvane
