/*
 * Feeds CheckedMutex and LockChecks correct and incorrect lock usage and compares the resulting
 * messages word for word. The fixture swaps the reaction to a violation for one that appends to a
 * list, so a test can break a rule, carry on and inspect what was reported. The death test stays
 * outside the fixture because it needs the reaction that is in force when nothing replaces it.
 */
#include "platform/CheckedMutex.h"
#include "platform/LockChecks.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

using platform::CheckedMutex;
using platform::LockChecks;

namespace {

class LockChecksTest : public testing::Test {
protected:
    void SetUp() override {
        if constexpr (!LockChecks::enabled) {
            GTEST_SKIP() << "lock checks are compiled out of release builds";
        }
    }

    // Must stay declared above the reaction: members are destroyed in reverse order, so the vector
    // outlives the callback that writes to it through this.
    std::vector<std::string> violations;
    platform::ScopedLockViolationReaction reaction{
        [this](const std::string& message) { violations.push_back(message); }};
    CheckedMutex leaf{"recognizerLock", CheckedMutex::Rank::leaf};
    CheckedMutex other{"storeLock"};
};

} // namespace

TEST_F(LockChecksTest, PostingWhileHoldingTheLeafLockIsAViolation) {
    platform::ManualScheduler scheduler;
    {
        std::lock_guard guard(leaf);
        scheduler.post([] {});
        scheduler.after(1, [] {});
    }
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_EQ(violations[0], "Scheduler::post called while holding recognizerLock");
    EXPECT_EQ(violations[1], "Scheduler::after called while holding recognizerLock");

    violations.clear();
    scheduler.post([] {}); // after releasing: fine
    EXPECT_TRUE(violations.empty());
}

TEST_F(LockChecksTest, TakingAnotherLockWhileHoldingTheLeafLockIsAViolation) {
    {
        std::lock_guard guard(leaf);
        std::lock_guard inner(other);
    }
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0], "taking storeLock while holding recognizerLock");

    // The other order is allowed: the leaf lock may be the innermost one.
    violations.clear();
    {
        std::lock_guard outer(other);
        std::lock_guard guard(leaf);
    }
    EXPECT_TRUE(violations.empty());
}

TEST_F(LockChecksTest, TakingTheLockTwiceIsReportedInsteadOfDeadlocking) {
    {
        std::lock_guard guard(leaf);
        { std::lock_guard again(leaf); }
        // The second guard is already destroyed here, and its unlock must not give up the
        // ownership that the first guard still holds.
        EXPECT_TRUE(leaf.isHeldByCurrentThread());
    }
    EXPECT_FALSE(leaf.isHeldByCurrentThread());
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0], "recognizerLock taken twice by the same thread");
    // Still usable afterwards.
    EXPECT_TRUE(leaf.try_lock());
    leaf.unlock();
}

TEST_F(LockChecksTest, EntryPointsAssertTheLockIsNotHeld) {
    leaf.assertNotHeld("Store::perform");
    LockChecks::assertNoLeafLockHeld("Store::set");
    EXPECT_TRUE(violations.empty());
    {
        std::lock_guard guard(leaf);
        leaf.assertHeld("resetGesturePipeline");
        leaf.assertNotHeld("Store::perform");
        LockChecks::assertNoLeafLockHeld("Store::set");
    }
    // Outside the scope the expectation flips: the same call that passed under the lock now adds
    // the third message.
    leaf.assertHeld("resetGesturePipeline");
    EXPECT_EQ(violations, (std::vector<std::string>{"Store::perform called while holding recognizerLock",
                                                    "Store::set called while holding recognizerLock",
                                                    "resetGesturePipeline requires recognizerLock to be held"}));
}

TEST_F(LockChecksTest, ThreadedLeafLockOfAnotherThreadDoesNotCountForThisOne) {
    // The first latch delays the checks until the other thread owns the leaf lock; the second
    // keeps it owned until they are done. Without them the checks could run while the lock is free
    // and prove nothing.
    std::latch held(1);
    std::latch checked(1);
    std::thread holder([&] {
        std::lock_guard guard(leaf);
        held.count_down();
        checked.wait();
    });
    held.wait();
    LockChecks::assertNoLeafLockHeld("Scheduler::post");
    leaf.assertNotHeld("Store::perform");
    { std::lock_guard guard(other); }
    // Has to come before join, since the holder waits on this latch before it returns.
    checked.count_down();
    holder.join();
    EXPECT_TRUE(violations.empty());
}

TEST(LockChecksDeathTest, DefaultReactionAborts) {
    if constexpr (!LockChecks::enabled) {
        GTEST_SKIP() << "lock checks are compiled out of release builds";
    }
    // The mutex is created inside the statement because GoogleTest runs that in a child process;
    // the abort ends the child, and its error output is matched against the pattern.
    EXPECT_DEATH(
        {
            CheckedMutex lock("recognizerLock", CheckedMutex::Rank::leaf);
            std::lock_guard guard(lock);
            LockChecks::assertNoLeafLockHeld("Scheduler::post");
        },
        "lock discipline violated: Scheduler::post called while holding recognizerLock");
}

} // namespace corvane
