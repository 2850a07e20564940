// This binary counts every heap allocation (see CountingAllocations.h), so it holds only
// allocation tests.
#include "support/CountingAllocations.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "ZadizezIved/Recognizer.h"
#include "support/FrameScript.h"
#include "support/GestureStreams.h"

namespace corvane {

namespace {

TEST(RecognizerAllocationTest, SteadyStateFramesDoNotAllocate) {
    const auto streams = gesture_streams::all();
    const gesture_streams::Options options;
    Recognizer recognizer;

    // What the streams produced, recorded without allocating inside the measured loop.
    std::array<std::optional<Gesture>, 4096> results{};
    std::size_t resultCount = 0;
    std::size_t dockFrames = 0;
    std::size_t frames = 0;
    double offset = 0;
    auto playAll = [&] {
        for (const auto& stream : streams) {
            for (const auto& frame : stream.frames) {
                options.applyTo(recognizer);
                auto gesture = recognizer.feed(frame.touches, frame.time + offset);
                if (!gesture && recognizer.pendingSingleTapDeadline()) {
                    gesture = recognizer.flushSingleTap(frame.time + offset);
                }
                if (gesture && resultCount < results.size()) results[resultCount++] = gesture;
                if (recognizer.dockPinchFrame()) ++dockFrames;
                ++frames;
            }
            offset += 1000; // later streams start after every held tap and released pinch expired
        }
    };

    playAll(); // warm-up: one-time catalog lists, the recognizer's own storage
    resultCount = 0;
    dockFrames = 0;
    frames = 0;
    const auto before = allocationCount();
    for (int round = 0; round < 20; ++round) playAll();
    const auto allocations = allocationCount() - before;

    EXPECT_EQ(allocations, 0u) << "over " << frames << " frames";

    // The streams really went through taps, swipes, pinches, circles and Dock pinches.
    std::set<std::string> names;
    for (std::size_t i = 0; i < resultCount; ++i) names.insert(results[i]->name());
    for (const char* expected :
         {"1-double-tap-top-left", "1-tap", "1-hold-top-left", "2-region-tap-center", "3-tap",
          "1-circle-counterclockwise", "2-swipe-left", "3-swipe-left", "3-quadrant-drag-upper-right", "4-swipe-right",
          "5-swipe-down", "2-spread", "2-rotate-counterclockwise", "5-spread", "1-edge-slide-left-up"}) {
        EXPECT_TRUE(names.count(expected)) << expected;
    }
    EXPECT_GT(dockFrames, 0u);
}

// Counts what it hears in place, as an observer that keeps nothing would.
struct CountingObserver final : RecognizerObserver {
    std::array<std::size_t, 16> counts{};
    void rejected(const Rejection& rejection) override { ++counts[static_cast<std::size_t>(rejection.reason)]; }
};

TEST(RecognizerAllocationTest, TellingAnObserverDoesNotAllocate) {
    const auto streams = gesture_streams::all();
    const gesture_streams::Options options;
    Recognizer recognizer;
    CountingObserver observer;
    recognizer.setObserver(&observer);
    // A palm, a thumb on the edge and a tap held too long beside the everyday streams.
    FrameScript rejected;
    rejected.down(3, 0.5f, 0.5f).hold(0.5).lift().wait(1);
    std::vector<FrameScript::Frame> frames = rejected.frames;
    frames.push_back({{{0.5f, 0.5f, 3.5f}}, 100});
    frames.push_back({{}, 100.1});
    frames.push_back({{{0.5f, 0.02f, 1}}, 101});
    frames.push_back({{}, 101.1});
    auto playAll = [&](double offset) {
        for (const auto& stream : streams) {
            for (const auto& frame : stream.frames) {
                options.applyTo(recognizer);
                recognizer.feed(frame.touches, frame.time + offset);
                recognizer.flushSingleTap(frame.time + offset);
            }
            offset += 1000;
        }
        for (const auto& frame : frames) recognizer.feed(frame.touches, frame.time + offset);
    };
    playAll(0);
    const auto before = allocationCount();
    for (int round = 1; round <= 5; ++round) playAll(round * 100000.0);
    EXPECT_EQ(allocationCount() - before, 0u);
    std::size_t heard = 0;
    for (std::size_t count : observer.counts) heard += count;
    EXPECT_GT(heard, 0u);
    EXPECT_GT(observer.counts[static_cast<std::size_t>(Rejection::Reason::palm)], 0u);
}

TEST(RecognizerAllocationTest, CopyingOptionSetsDoesNotAllocate) {
    const gesture_streams::Options options;
    Recognizer recognizer;
    const auto before = allocationCount();
    for (int i = 0; i < 100; ++i) options.applyTo(recognizer);
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_TRUE(recognizer.options.oneFingerActions.contains("1-circle-clockwise"));
}

TEST(RecognizerAllocationTest, CounterSeesAllocations) {
    const auto before = allocationCount();
    auto* text = new std::string(100, 'x');
    delete text;
    EXPECT_GE(allocationCount() - before, 2u);
}

} // namespace

} // namespace corvane
