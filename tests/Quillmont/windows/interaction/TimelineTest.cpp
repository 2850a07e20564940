#include "Quillmont/windows/interaction/Timeline.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

TEST(TimelineTest, EaseOutRunsAheadOfLinearAndBothEndAtOne) {
    using Easing = Timeline::Easing;
    EXPECT_EQ(Timeline::eased(Easing::easeOut, 0), 0);
    EXPECT_EQ(Timeline::eased(Easing::easeOut, 1), 1);
    EXPECT_NEAR(Timeline::eased(Easing::easeOut, 0.5), 0.69, 0.01);
    double previous = 0;
    for (double t = 0.1; t < 1; t += 0.1) {
        double eased = Timeline::eased(Easing::easeOut, t);
        EXPECT_GT(eased, t);
        EXPECT_GT(eased, previous);
        previous = eased;
    }
    EXPECT_EQ(Timeline::eased(Easing::linear, 0.3), 0.3);
    EXPECT_EQ(Timeline::eased(Easing::linear, 2), 1);
    EXPECT_EQ(Timeline::eased(Easing::easeOut, -1), 0);
}

TEST(TimelineTest, StepsSixtyTimesASecondAndLandsExactlyAtTheEnd) {
    platform::ManualScheduler scheduler;
    Timeline timeline(scheduler);
    std::vector<double> steps;
    std::vector<double> finishedAt;
    timeline.run(
        0.1, Timeline::Easing::linear, [&](double progress) { steps.push_back(progress); },
        [&] { finishedAt.push_back(scheduler.uptime()); });
    EXPECT_TRUE(timeline.isRunning());
    scheduler.advance(1);
    // Six steps of 1/60 s, the last one exactly at the end, then `finished` once.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_NEAR(steps[2], 0.5, 1e-6);
    EXPECT_EQ(steps.back(), 1);
    EXPECT_EQ(finishedAt, std::vector<double>{0.1});
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The clock counts whole nanoseconds; an end computed in seconds may lie a rounding step past
// the tick the last step reaches. Runs that start on every hundredth of a second over a minute
// all end, each with one last step at 1.
TEST(TimelineTest, EveryRunEndsWhereverOnTheClockItStarts) {
    platform::ManualScheduler scheduler;
    Timeline timeline(scheduler);
    for (int hundredths = 0; hundredths < 6000; ++hundredths) {
        scheduler.advanceTo(hundredths / 100.0);
        int steps = 0;
        int finished = 0;
        timeline.run(
            0.12, Timeline::Easing::linear, [&](double progress) { steps += progress == 1 ? 100 : 1; },
            [&] { ++finished; });
        scheduler.advance(0.125);
        ASSERT_EQ(finished, 1) << hundredths;
        ASSERT_EQ(steps, 107) << hundredths;
        ASSERT_EQ(scheduler.pendingCount(), 0u) << hundredths;
    }
}

TEST(TimelineTest, ANewRunReplacesTheOldAndStopEndsWithoutFinishing) {
    platform::ManualScheduler scheduler;
    Timeline timeline(scheduler);
    std::vector<double> first;
    int firstFinished = 0;
    timeline.run(
        0.2, Timeline::Easing::linear, [&](double progress) { first.push_back(progress); }, [&] { ++firstFinished; });
    scheduler.advance(0.05);
    std::vector<double> second;
    timeline.run(0.1, Timeline::Easing::easeOut, [&](double progress) { second.push_back(progress); });
    scheduler.advance(1);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(firstFinished, 0);
    EXPECT_EQ(second.back(), 1);

    int finished = 0;
    timeline.run(
        0.2, Timeline::Easing::linear, [](double) {}, [&] { ++finished; });
    timeline.stop();
    scheduler.advance(1);
    EXPECT_EQ(finished, 0);

    // Without a duration the one step comes at once; a last step may start the next run.
    std::vector<double> chained;
    timeline.run(0, Timeline::Easing::linear, [&](double progress) {
        chained.push_back(progress);
        if (chained.size() == 1) {
            timeline.run(0.05, Timeline::Easing::linear, [&](double next) { chained.push_back(next); });
        }
    });
    EXPECT_EQ(chained, std::vector<double>{1});
    EXPECT_TRUE(timeline.isRunning());
    scheduler.advance(1);
    EXPECT_EQ(chained.back(), 1);
    EXPECT_FALSE(timeline.isRunning());
}

TEST(TimelineTest, DestroyingTheTimelineStopsIt) {
    platform::ManualScheduler scheduler;
    int steps = 0;
    {
        Timeline timeline(scheduler);
        timeline.run(0.5, Timeline::Easing::linear, [&](double) { ++steps; });
        scheduler.advance(0.02);
    }
    scheduler.advance(1);
    EXPECT_EQ(steps, 1);
}

} // namespace corvane
