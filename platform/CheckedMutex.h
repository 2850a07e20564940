#pragma once

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>

namespace corvane {

namespace platform {

// A non-recursive mutex that, in debug builds, knows which thread holds it and enforces the
// lock discipline of LockChecks: taking it twice on one thread, or taking any CheckedMutex while
// the thread holds a leaf lock, is reported as a violation instead of deadlocking silently.
// Usable with std::lock_guard and std::unique_lock.
class CheckedMutex {
public:
    enum class Rank {
        ordinary, // may be held while taking other ordinary locks
        leaf,     // nothing else may be locked, posted or called into while it is held
    };

    explicit CheckedMutex(const char* name, Rank rank = Rank::ordinary);
    CheckedMutex(const CheckedMutex&) = delete;
    CheckedMutex& operator=(const CheckedMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // Only meaningful in debug builds; false otherwise.
    bool isHeldByCurrentThread() const;

    // Report a violation unless the calling thread does (not) hold this mutex. No-ops in
    // release builds.
    void assertHeld(std::string_view where) const;
    void assertNotHeld(std::string_view where) const;

    const char* name() const { return name_; }
    Rank rank() const { return rank_; }

private:
    void checkBeforeLocking();
    void markLocked();

    std::mutex mutex_;
    std::atomic<std::thread::id> holder_{};
    // Re-entries reported as violations (and so not locked) by the holding thread; their
    // unlocks are matched here instead of unlocking the mutex. Touched only by the holder.
    int reportedReentries_ = 0;
    const char* name_;
    Rank rank_;
};

} // namespace platform

} // namespace corvane
