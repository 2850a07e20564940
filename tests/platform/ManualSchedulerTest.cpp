/*
 * Checks a scheduler whose clock moves when a test calls advance, so delays of seconds are tested
 * without sleeping. Callbacks record a name, a count or the uptime they see, and the tests compare
 * those records with the expected order and times. Work queued by a running callback joins the
 * same pass if it falls due within it. One test posts from several threads while the main thread
 * drains the queue.
 */
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

using platform::ManualScheduler;

struct WorkRun {
    std::string name;
    double at;
    friend bool operator==(const WorkRun&, const WorkRun&) = default;
};

void PrintTo(const WorkRun& run, std::ostream* out) { *out << run.name << "@" << run.at; }

TEST(ManualScheduler, RunsDueWorkInDueOrderAndFirstInFirstOutOnTies) {
    ManualScheduler scheduler;
    std::vector<WorkRun> runs;
    // The name is captured by copy because the parameter is gone when the work runs; the uptime is
    // read at that moment, not when the work is queued.
    auto record = [&](std::string name) {
        return [&runs, &scheduler, name] { runs.push_back({name, scheduler.uptime()}); };
    };
    scheduler.after(0.3, record("late"));
    scheduler.after(0.1, record("first of tie"));
    scheduler.post(record("posted"));
    scheduler.after(0.1, record("second of tie"));
    scheduler.after(0.6, record("beyond"));

    EXPECT_EQ(scheduler.advance(0.5), 4u);
    EXPECT_EQ(runs,
              (std::vector<WorkRun>{{"posted", 0}, {"first of tie", 0.1}, {"second of tie", 0.1}, {"late", 0.3}}));
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 0.5);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(scheduler.nextDueTime(), 0.6);
}

TEST(ManualScheduler, RunsWorkScheduledByRunningWorkWhenDueWithinTheAdvance) {
    ManualScheduler scheduler;
    std::vector<WorkRun> runs;
    scheduler.after(0.3, [&] { runs.push_back({"earlier at 0.3", scheduler.uptime()}); });
    scheduler.after(0.1, [&] {
        // Queued at 0.1, this is due at 0.1 + 0.2, which plain double addition makes slightly more
        // than 0.3. WorkRun compares times exactly, so the expectation below needs the scheduler
        // to report 0.3 all the same.
        scheduler.after(0.2, [&] { runs.push_back({"later at 0.3", scheduler.uptime()}); });
        scheduler.post([&] { runs.push_back({"posted at 0.1", scheduler.uptime()}); });
        scheduler.after(0.5, [&] { runs.push_back({"at 0.6", scheduler.uptime()}); });
    });

    scheduler.advance(0.5);
    EXPECT_EQ(runs, (std::vector<WorkRun>{{"posted at 0.1", 0.1}, {"earlier at 0.3", 0.3}, {"later at 0.3", 0.3}}));
    scheduler.advance(0.1);
    EXPECT_EQ(runs.back(), (WorkRun{"at 0.6", 0.6}));
}

TEST(ManualScheduler, SmallStepsAddUpExactly) {
    ManualScheduler scheduler(100);
    bool ran = false;
    scheduler.after(1.0, [&] { ran = true; });
    // Adding 0.1 ten times in doubles gives 0.9999999999999999, so a naively summed clock could
    // stop just short of the due time.
    for (int i = 0; i < 10; ++i) {
        scheduler.advance(0.1);
    }
    EXPECT_TRUE(ran);
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 101.0);
}

TEST(ManualScheduler, CancelledWorkNeverRuns) {
    ManualScheduler scheduler;
    int runs = 0;
    auto item = scheduler.after(0.2, [&] { ++runs; });
    auto other = scheduler.after(0.2, [&] { ++runs; });
    EXPECT_EQ(scheduler.pendingCount(), 2u);
    item.cancel();
    EXPECT_TRUE(item.isCancelled());
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(1);
    EXPECT_EQ(runs, 1);
    other.cancel(); // after it ran: harmless
    platform::WorkItem empty;
    empty.cancel();
    EXPECT_FALSE(empty);
}

TEST(ManualScheduler, NegativeOrNaNDelaysRunNow) {
    ManualScheduler scheduler;
    int runs = 0;
    scheduler.after(-1, [&] { ++runs; });
    // NaN compares false with every number, so a check such as delay < 0 would not catch it.
    scheduler.after(std::nan(""), [&] { ++runs; });
    EXPECT_EQ(scheduler.runPending(), 2u);
    EXPECT_EQ(runs, 2);
}

TEST(ManualScheduler, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    ManualScheduler scheduler;
    std::vector<double> firings;
    // Declared before the callback so that the callback can invalidate its own timer; the
    // assignment is complete before the first firing because work waits for advance.
    platform::Timer timer;
    timer = scheduler.every(0.5, [&] {
        firings.push_back(scheduler.uptime());
        if (firings.size() == 3) {
            timer.invalidate();
        }
    });
    EXPECT_TRUE(timer.isValid());
    scheduler.advance(1.0);
    EXPECT_EQ(firings, (std::vector<double>{0.5, 1.0}));
    scheduler.advance(10);
    EXPECT_EQ(firings, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_FALSE(timer.isValid());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualScheduler, ZeroIntervalIsRaisedToTheMinimum) {
    ManualScheduler scheduler;
    int firings = 0;
    auto timer = scheduler.every(0, [&] { ++firings; });
    scheduler.advance(0.001);
    // Ten firings in 0.001 seconds mean a spacing of 0.0001. With a true zero interval the timer
    // would be due again at the same instant and advance could not finish.
    EXPECT_EQ(firings, 10);
    timer.invalidate();
}

TEST(ManualScheduler, RunPendingRunsOnlyWorkDueNowIncludingWhatItPosts) {
    ManualScheduler scheduler;
    std::vector<std::string> runs;
    scheduler.after(0.01, [&] { runs.push_back("later"); });
    scheduler.post([&] {
        runs.push_back("first");
        scheduler.post([&] { runs.push_back("second"); });
    });
    EXPECT_EQ(scheduler.runPending(), 2u);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 0);
}

TEST(ManualScheduler, ThreadedPostsKeepEachThreadsOrder) {
    ManualScheduler scheduler;
    constexpr int threads = 4;
    constexpr int perThread = 500;
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Work runs on the main thread only, so the vectors need no lock.
                scheduler.post([&seen, t, i] { seen[t].push_back(i); });
            }
            finished.fetch_add(1);
        });
    }
    std::size_t ran = 0;
    // Both conditions matter: the posters may have finished with work still queued, and reaching 4
    // * 500 = 2000 shows that no post was lost.
    while (finished.load() < threads || ran < threads * perThread) {
        ran += scheduler.runPending();
    }
    for (auto& poster : posters) {
        poster.join();
    }
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread));
        for (int i = 0; i < perThread; ++i) {
            ASSERT_EQ(seen[t][i], i);
        }
    }
}

TEST(ManualScheduler, TimeOfDayFollowsTheSimulatedClockAndWrapsAtMidnight) {
    platform::ManualScheduler scheduler(5);
    EXPECT_DOUBLE_EQ(scheduler.localTimeOfDay(), 5);
    scheduler.setLocalTimeOfDay(86399.5);
    // 86399.5 + 1 is 86400.5, half a second past the 86400 seconds of a day, hence 0.5; the
    // tolerance allows for rounding.
    scheduler.advance(1);
    EXPECT_NEAR(scheduler.localTimeOfDay(), 0.5, 1e-9);
}

} // namespace corvane
