/*
 * Keeps a virtual clock in integer ticks and a map of work sorted by due tick, then by a sequence
 * number. Scheduling calls only add entries; nothing runs until an advancing call works out a
 * target tick and hands it to runUntil, which takes entries one by one, moves the clock and calls
 * the work. The mutex guards the clock, the queue and the running flag, and is released while work
 * runs so that the work can schedule more.
 */
#include "platform/ManualScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane {

namespace platform {

namespace {

// Work that keeps scheduling itself for "now" would never let an advance finish.
constexpr std::size_t maximumRunsPerAdvance = 10'000'000;

} // namespace

std::int64_t ManualScheduler::ticks(double seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    // About 126 years either way: far beyond any delay, and safe from overflow when added.
    constexpr double limit = 4e9;
    // Clamping comes before rounding because llround has no defined result for a value outside its
    // range. For example, 0.25 becomes 250000000 ticks, and an infinite delay becomes the limit.
    return std::llround(std::clamp(seconds, -limit, limit) * 1e9);
}

ManualScheduler::ManualScheduler(double startUptime) : now_(ticks(startUptime)) {}

double ManualScheduler::uptime() const {
    std::lock_guard guard(mutex_);
    return static_cast<double>(now_) / 1e9;
}

double ManualScheduler::localTimeOfDay() const {
    constexpr std::int64_t day = 86400LL * 1000000000LL;
    std::lock_guard guard(mutex_);
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. One second before midnight, -1 s, thus reads as 86399 s.
    std::int64_t ticksOfDay = ((now_ + timeOfDayOffset_) % day + day) % day;
    return static_cast<double>(ticksOfDay) / 1e9;
}

void ManualScheduler::setLocalTimeOfDay(double seconds) {
    std::int64_t target = ticks(seconds);
    std::lock_guard guard(mutex_);
    // Only the difference from the clock is stored, so the time of day moves on with every later
    // change of now_.
    timeOfDayOffset_ = target - now_;
}

void ManualScheduler::enqueue(std::int64_t due, Entry entry) {
    std::lock_guard guard(mutex_);
    queue_.emplace(Key{due, nextSequence_++}, std::move(entry));
}

void ManualScheduler::schedulePost(std::function<void()> work) {
    std::int64_t due;
    {
        // The lock ends with this block because enqueue takes the same mutex, which is not
        // recursive.
        std::lock_guard guard(mutex_);
        due = now_;
    }
    enqueue(due, Entry{nullptr, std::move(work), 0});
}

void ManualScheduler::scheduleAfter(double seconds, std::shared_ptr<CancelState> state, std::function<void()> work) {
    std::lock_guard guard(mutex_);
    // A negative delay gives a due tick in the past. Such work sorts ahead of work due now and
    // runs at the next advancing call.
    queue_.emplace(Key{now_ + ticks(seconds), nextSequence_++}, Entry{std::move(state), std::move(work), 0});
}

void ManualScheduler::scheduleRepeating(double interval, std::shared_ptr<CancelState> state,
                                        std::function<void()> work) {
    // At least one tick, because runUntil treats an interval of 0 as one-off work and a repeating
    // timer must move forward in time.
    std::int64_t step = std::max<std::int64_t>(ticks(interval), 1);
    std::lock_guard guard(mutex_);
    queue_.emplace(Key{now_ + step, nextSequence_++}, Entry{std::move(state), std::move(work), step});
}

std::size_t ManualScheduler::runUntil(std::int64_t target) {
    {
        std::lock_guard guard(mutex_);
        if (running_) {
            std::fprintf(stderr, "ManualScheduler: advanced from inside scheduled work\n");
            std::abort();
        }
        running_ = true;
    }
    std::size_t ran = 0;
    for (;;) {
        // Declared outside the locked block, so the work and whatever it captured are destroyed
        // after the mutex is released.
        Entry entry;
        std::int64_t due;
        {
            std::lock_guard guard(mutex_);
            auto first = queue_.begin();
            if (first == queue_.end() || first->first.first > target) {
                if (target > now_) {
                    now_ = target;
                }
                running_ = false;
                return ran;
            }
            due = first->first.first;
            entry = std::move(first->second);
            queue_.erase(first);
            // Overdue work runs without turning the clock back.
            if (due > now_) {
                now_ = due;
            }
            // Cancelled entries stay queued until they come due; they are dropped here without
            // being counted or repeated.
            if (entry.state && entry.state->isCancelled()) {
                continue;
            }
            // The next due tick is counted from this one, so firings do not drift. A 0.5 s timer
            // advanced by 2 s from its start fires at 0.5, 1.0, 1.5 and 2.0.
            if (entry.interval > 0) {
                // The next firing is queued before this one runs so that the work may
                // invalidate its own timer.
                queue_.emplace(Key{due + entry.interval, nextSequence_++}, entry);
            }
        }
        entry.work();
        if (++ran > maximumRunsPerAdvance) {
            std::fprintf(stderr, "ManualScheduler: scheduled work keeps rescheduling itself\n");
            std::abort();
        }
    }
}

std::size_t ManualScheduler::advance(double seconds) {
    std::int64_t target;
    {
        std::lock_guard guard(mutex_);
        target = now_ + std::max<std::int64_t>(ticks(seconds), 0);
    }
    return runUntil(target);
}

std::size_t ManualScheduler::advanceTo(double uptime) {
    std::int64_t target;
    {
        std::lock_guard guard(mutex_);
        target = std::max(now_, ticks(uptime));
    }
    return runUntil(target);
}

std::size_t ManualScheduler::runPending() {
    std::int64_t target;
    {
        std::lock_guard guard(mutex_);
        target = now_;
    }
    return runUntil(target);
}

std::size_t ManualScheduler::pendingCount() const {
    std::lock_guard guard(mutex_);
    std::size_t count = 0;
    for (const auto& [key, entry] : queue_) {
        if (!entry.state || !entry.state->isCancelled()) {
            ++count;
        }
    }
    return count;
}

std::optional<double> ManualScheduler::nextDueTime() const {
    std::lock_guard guard(mutex_);
    // The map is sorted by due tick, so the first entry not cancelled is the earliest.
    for (const auto& [key, entry] : queue_) {
        if (!entry.state || !entry.state->isCancelled()) {
            return static_cast<double>(key.first) / 1e9;
        }
    }
    return std::nullopt;
}

} // namespace platform

} // namespace corvane
