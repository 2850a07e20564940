#pragma once

#include "platform/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane {

namespace platform {

// A main queue driven by hand, for tests and the replay tool. Time stands still until the
// owner advances it; advancing runs every piece of work that becomes due, in due-time order and
// first-in first-out among work due at the same time, moving uptime() to each work's due time
// as it goes. Work scheduled by running work runs in the same advance when it is due within it.
// Time is kept in whole nanoseconds so that repeated small steps add up exactly.
//
// post() may be called from any thread; the advancing calls belong to the one thread that acts
// as the main thread.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(double startUptime = 0);

    double uptime() const override;
    // Runs with the simulated clock: it moves on as time is advanced and wraps at midnight.
    double localTimeOfDay() const override;
    // Sets the time of day it is now (seconds since local midnight); until set it equals the
    // uptime.
    void setLocalTimeOfDay(double seconds);

    // Runs all work due up to now + seconds (negative or NaN steps count as 0).
    // Returns the number of pieces of work run.
    std::size_t advance(double seconds);
    // Runs all work due up to the given uptime; an uptime in the past only runs work due now.
    std::size_t advanceTo(double uptime);
    // Runs the work that is due now, including work posted by it for now.
    std::size_t runPending();

    // Scheduled work that is neither cancelled nor run yet (a repeating timer counts once).
    std::size_t pendingCount() const;
    // Due time of the earliest pending work.
    std::optional<double> nextDueTime() const;

    // Converts between seconds and the nanosecond ticks of the clock.
    static std::int64_t ticks(double seconds);

protected:
    void schedulePost(std::function<void()> work) override;
    void scheduleAfter(double seconds, std::shared_ptr<CancelState> state, std::function<void()> work) override;
    void scheduleRepeating(double interval, std::shared_ptr<CancelState> state, std::function<void()> work) override;

private:
    struct Entry {
        std::shared_ptr<CancelState> state; // null for posted work
        std::function<void()> work;         // shared with the next firing of a repeating timer
        std::int64_t interval = 0;          // > 0 for repeating timers
    };
    using Key = std::pair<std::int64_t, std::uint64_t>; // due tick, order of scheduling

    void enqueue(std::int64_t due, Entry entry);
    std::size_t runUntil(std::int64_t target);

    mutable std::mutex mutex_;
    std::int64_t now_;
    std::int64_t timeOfDayOffset_ = 0; // time of day minus uptime, in ticks
    std::uint64_t nextSequence_ = 0;
    std::map<Key, Entry> queue_;
    bool running_ = false;
};

} // namespace platform

} // namespace corvane
