/*
 * Tracks the leaf lock held by each thread and reports breaches through one process-wide reaction.
 * The thread-local pointer needs no guard; the reaction is shared, so a mutex covers its slot. A
 * failed assertion passes its message to violation(), which runs the installed reaction or aborts.
 */
#include "platform/LockChecks.h"

#include "platform/CheckedMutex.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace corvane {

namespace platform {

namespace {

thread_local const CheckedMutex* leafHeld = nullptr;

// Built on first call, so even another file's static initializer can install a reaction.
std::mutex& reactionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const LockChecks::Reaction>& reactionSlot() {
    static std::shared_ptr<const LockChecks::Reaction> reaction;
    return reaction;
}

} // namespace

void LockChecks::setViolationReaction(Reaction reaction) {
    std::lock_guard guard(reactionMutex());
    if (reaction) {
        reactionSlot() = std::make_shared<const Reaction>(std::move(reaction));
    } else {
        reactionSlot().reset();
    }
}

void LockChecks::violation(const std::string& message) {
    // Shared ownership keeps the reaction alive if another thread replaces it mid-call; calling it
    // outside the guard lets it install another without deadlock.
    std::shared_ptr<const Reaction> reaction;
    {
        std::lock_guard guard(reactionMutex());
        reaction = reactionSlot();
    }
    if (reaction) {
        (*reaction)(message);
        // After a reaction returns, the violating caller carries on.
        return;
    }
    std::fprintf(stderr, "lock discipline violated: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

void LockChecks::assertNoLeafLockHeld(std::string_view entryPoint) {
    if constexpr (enabled) {
        if (const CheckedMutex* held = leafHeld) {
            violation(std::string(entryPoint) + " called while holding " + held->name());
        }
    }
}

const CheckedMutex* LockChecks::leafLockHeldByCurrentThread() { return leafHeld; }

void LockChecks::setLeafLockHeldByCurrentThread(const CheckedMutex* mutex) { leafHeld = mutex; }

ScopedLockViolationReaction::ScopedLockViolationReaction(LockChecks::Reaction reaction) {
    LockChecks::setViolationReaction(std::move(reaction));
}

// Nested scopes don't stack: the inner one's end also drops the outer reaction.
ScopedLockViolationReaction::~ScopedLockViolationReaction() { LockChecks::setViolationReaction({}); }

} // namespace platform

} // namespace corvane
