#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {

class CheckedMutex;

// Lock discipline checks. A "leaf" lock (the gesture pipeline's recognizerLock) may be held
// only around plain bookkeeping: while a thread holds it, that thread must not take another
// lock, post to the main queue or call into the store. Entry points that must never run under
// such a lock call assertNoLeafLockHeld(); CheckedMutex::lock() checks the same rule itself.
//
// The checks run in debug builds (NDEBUG not defined) and compile to nothing otherwise.
// A violation calls the violation reaction, which by default prints the message to standard
// error and aborts; tests install their own reaction to observe violations.
class LockChecks {
public:
#ifdef NDEBUG
    static constexpr bool enabled = false;
#else
    static constexpr bool enabled = true;
#endif

    using Reaction = std::function<void(const std::string& message)>;

    // An empty reaction restores the default (print and abort).
    static void setViolationReaction(Reaction reaction);

    // Reports a violation through the current reaction.
    static void violation(const std::string& message);

    // Reports a violation when the calling thread holds a leaf lock. entryPoint names the
    // operation for the message, e.g. "Scheduler::post".
    static void assertNoLeafLockHeld(std::string_view entryPoint);

    // The leaf lock the calling thread holds, or null.
    static const CheckedMutex* leafLockHeldByCurrentThread();

private:
    friend class CheckedMutex;
    static void setLeafLockHeldByCurrentThread(const CheckedMutex* mutex);
};

// Installs a violation reaction for the lifetime of the object and restores the default after.
class ScopedLockViolationReaction {
public:
    explicit ScopedLockViolationReaction(LockChecks::Reaction reaction);
    ~ScopedLockViolationReaction();
    ScopedLockViolationReaction(const ScopedLockViolationReaction&) = delete;
    ScopedLockViolationReaction& operator=(const ScopedLockViolationReaction&) = delete;
};

} // namespace platform

} // namespace corvane
