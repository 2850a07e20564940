/*
 * Wraps a std::mutex with bookkeeping that exists only while LockChecks::enabled: the holder's
 * thread, the thread's current leaf lock and a count of reported re-entries. Checks run before the
 * real lock is taken, the marks are set after it, and unlock() undoes them before releasing.
 */
#include "platform/CheckedMutex.h"

#include "platform/LockChecks.h"

#include <string>

namespace corvane {

namespace platform {

CheckedMutex::CheckedMutex(const char* name, Rank rank) : name_(name), rank_(rank) {}

// Runs before blocking, so the report comes out even if the lock then never arrives.
void CheckedMutex::checkBeforeLocking() {
    if (const CheckedMutex* leaf = LockChecks::leafLockHeldByCurrentThread(); leaf && leaf != this) {
        LockChecks::violation(std::string("taking ") + name_ + " while holding " + leaf->name());
    }
}

void CheckedMutex::markLocked() {
    holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (rank_ == Rank::leaf) {
        LockChecks::setLeafLockHeldByCurrentThread(this);
    }
}

void CheckedMutex::lock() {
    if constexpr (LockChecks::enabled) {
        if (isHeldByCurrentThread()) {
            // Locking again would deadlock; report it and let the caller continue as if locked.
            LockChecks::violation(std::string(name_) + " taken twice by the same thread");
            // The matching unlock() takes this back: lock, lock, unlock, unlock counts 0, 1, 0,
            // and the last call releases the mutex.
            ++reportedReentries_;
            return;
        }
        checkBeforeLocking();
    }
    mutex_.lock();
    if constexpr (LockChecks::enabled) {
        markLocked();
    }
}

bool CheckedMutex::try_lock() {
    if constexpr (LockChecks::enabled) {
        if (isHeldByCurrentThread()) {
            // Trying a std::mutex the thread already owns is undefined, so this fails early.
            return false;
        }
        checkBeforeLocking();
    }
    if (!mutex_.try_lock()) {
        return false;
    }
    if constexpr (LockChecks::enabled) {
        markLocked();
    }
    return true;
}

void CheckedMutex::unlock() {
    if constexpr (LockChecks::enabled) {
        if (reportedReentries_ > 0 && isHeldByCurrentThread()) {
            --reportedReentries_;
            return;
        }
        if (LockChecks::leafLockHeldByCurrentThread() == this) {
            LockChecks::setLeafLockHeldByCurrentThread(nullptr);
        }
        // Cleared before the release; afterwards it could erase the next holder's mark.
        holder_.store(std::thread::id{}, std::memory_order_relaxed);
    }
    mutex_.unlock();
}

bool CheckedMutex::isHeldByCurrentThread() const {
    if constexpr (LockChecks::enabled) {
        // Relaxed order is enough: a thread compares with its own id, which no other thread
        // stores.
        return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    return false;
}

void CheckedMutex::assertHeld(std::string_view where) const {
    if constexpr (LockChecks::enabled) {
        if (!isHeldByCurrentThread()) {
            LockChecks::violation(std::string(where) + " requires " + name_ + " to be held");
        }
    }
}

void CheckedMutex::assertNotHeld(std::string_view where) const {
    if constexpr (LockChecks::enabled) {
        if (isHeldByCurrentThread()) {
            LockChecks::violation(std::string(where) + " called while holding " + name_);
        }
    }
}

} // namespace platform

} // namespace corvane
