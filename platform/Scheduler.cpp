/*
 * Holds the part of scheduling that every implementation shares. The public calls check for leaf
 * locks, clamp the time and create a CancelState, then pass the work to the virtual schedule
 * functions. The returned handle and the implementation share that state, so cancelling through
 * any copy of the handle reaches both.
 */
#include "platform/Scheduler.h"

#include "platform/LockChecks.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace corvane {

namespace platform {

void CancelState::cancel() {
    // The exchange lets one caller through, so the hook runs at most once even when threads cancel
    // together.
    if (cancelled_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    std::function<void()> hook;
    {
        // The hook is moved out under the lock but called after it, so it may use this state again
        // without deadlocking.
        std::lock_guard guard(mutex_);
        hook = std::move(onCancel_);
        onCancel_ = nullptr;
    }
    if (hook) {
        hook();
    }
}

void CancelState::setOnCancel(std::function<void()> hook) {
    {
        std::lock_guard guard(mutex_);
        // Checked under the lock: cancel() sets the flag before locking, so it either finds the
        // stored hook or the flag is already seen here.
        if (!isCancelled()) {
            onCancel_ = std::move(hook);
            return;
        }
    }
    if (hook) {
        hook();
    }
}

void WorkItem::cancel() const {
    if (state_) {
        state_->cancel();
    }
}

bool WorkItem::isCancelled() const { return state_ && state_->isCancelled(); }

void Timer::invalidate() const {
    if (state_) {
        state_->cancel();
    }
}

bool Timer::isValid() const { return state_ && !state_->isCancelled(); }

// NaN needs its own test because NaN < 0 is false.
double Scheduler::clampedDelay(double seconds) { return std::isnan(seconds) || seconds < 0 ? 0 : seconds; }

double Scheduler::clampedInterval(double seconds) {
    return std::isnan(seconds) || seconds < minimumInterval ? minimumInterval : seconds;
}

void Scheduler::post(std::function<void()> work) {
    LockChecks::assertNoLeafLockHeld("Scheduler::post");
    schedulePost(std::move(work));
}

WorkItem Scheduler::after(double seconds, std::function<void()> work) {
    LockChecks::assertNoLeafLockHeld("Scheduler::after");
    auto state = std::make_shared<CancelState>();
    scheduleAfter(clampedDelay(seconds), state, std::move(work));
    return WorkItem(std::move(state));
}

Timer Scheduler::every(double seconds, std::function<void()> work) {
    LockChecks::assertNoLeafLockHeld("Scheduler::every");
    auto state = std::make_shared<CancelState>();
    scheduleRepeating(clampedInterval(seconds), state, std::move(work));
    return Timer(std::move(state));
}

double Scheduler::localTimeOfDay() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Adds the part below a second that time_t drops: 13:05:09.25 gives 46800 + 300 + 9 + 0.25 =
    // 47109.25.
    double fraction = duration<double>(now - system_clock::from_time_t(seconds)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

} // namespace platform

} // namespace corvane
