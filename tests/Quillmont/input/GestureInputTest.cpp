/*
 * Checks how trackpads are connected to a pipeline: devices started with the pipeline's callback,
 * the connection cut at shutdown, and two inputs kept apart. The callback used here finds its
 * pipeline through the context pointer, locks the state and updates it. Tests compare the number
 * of callbacks with that state, since a frame can be received and still find no pipeline. The last
 * test feeds frames on one thread while another resets the pipeline.
 */
#include "Quillmont/input/GestureInput.h"
#include "platform/LockChecks.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

namespace {

// A global because the callback is a plain function with no test object, and atomic because frames
// may come from another thread. SetUp() zeroes it for each test.
std::atomic<int> framesReceived{0};

// A stand-in for the program's frame callback: the bookkeeping every frame does under the lock,
// reaching the pipeline through its context as the program's does.
std::int32_t bookkeepingFrame(void* context, platform::MultitouchDevice device, const void* records, std::int32_t count,
                              double timestamp, std::int32_t) {
    // Counted before the checks, so frames that find no pipeline count too; the shutdown tests
    // rely on this.
    framesReceived.fetch_add(1);
    if (!device) {
        return 0;
    }
    auto pipeline = GestureInput::pipelineFor(context);
    // Null once the input has shut down, even if the device still calls.
    if (!pipeline) {
        return 0;
    }
    auto touches = Multitouch::touches(records, count);
    // Declared after the pipeline and so destroyed before it: the lock is released before the
    // pipeline reference is let go.
    auto state = pipeline->lock();
    if (count > 0) {
        state->touchingTrackpads.insert(device);
    } else {
        state->touchingTrackpads.erase(device);
    }
    auto& recognizer = state->recognizers[device];
    if (!recognizer) {
        recognizer = std::make_shared<Recognizer>();
    }
    // Copied on every frame, so options changed by the main thread count from the next frame on.
    recognizer->options = state->recognizerOptions();
    recognizer->feed(touches, timestamp);
    // Empty frames are skipped, so the contacts of the last touching frame stay in the sample.
    if (state->captureOverlayContacts && !touches.empty()) {
        state->overlayDevice = device;
        state->overlaySample.contacts.clear();
        for (const Touch& touch : touches) {
            state->overlaySample.contacts.push_back({touch, recognizer->acceptsContact(touch)});
        }
        state->overlaySample.isTouching = true;
    }
    return 0;
}

class GestureInputTest : public testing::Test {
protected:
    void SetUp() override { framesReceived = 0; }

    platform::sim::SimulatedDesktop desktop;
    platform::sim::SimulatedTrackpad& trackpad = desktop.addTrackpad(true);
    Multitouch multitouch{desktop.multitouch()};
    std::shared_ptr<GesturePipeline> pipeline = std::make_shared<GesturePipeline>(bookkeepingFrame);
};

} // namespace

TEST_F(GestureInputTest, StartsTheDevicesWithThePipelinesCallback) {
    GestureInput input(pipeline, multitouch);
    EXPECT_EQ(input.startDevices(), 1);
    EXPECT_EQ(trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 1.0), 1);
    EXPECT_EQ(pipeline->lock()->touchingTrackpads.count(trackpad.device()), 1u);
}

TEST_F(GestureInputTest, AfterShutdownNoFrameReachesThePipeline) {
    // The pipeline is moved into the input below, so this pointer expires only if nothing else,
    // the callback's context included, still owns the state.
    std::weak_ptr<GesturePipeline> state = pipeline;
    {
        GestureInput input(std::move(pipeline), multitouch);
        ASSERT_EQ(input.startDevices(), 1);
        trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 1.0);
        EXPECT_EQ(framesReceived, 1);
    }
    EXPECT_FALSE(desktop.multitouch().isStarted(trackpad));
    EXPECT_TRUE(state.expired());                                // the state is gone...
    EXPECT_EQ(trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 2.0), 0); // ...and no frame is delivered
    EXPECT_EQ(framesReceived, 1);
}

TEST_F(GestureInputTest, DevicesThatCannotBeStoppedFindNoPipeline) {
    {
        GestureInput input(pipeline, multitouch);
        ASSERT_EQ(input.startDevices(), 1);
        // Without the stop function shutdown() cannot stop the device. feed() still returns 1 for
        // a delivered callback, yet the set of touching trackpads stays empty.
        desktop.multitouch().removeFunction("MTDeviceStop");
        input.shutdown();
        EXPECT_TRUE(desktop.multitouch().isStarted(trackpad));
        EXPECT_EQ(trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 2.0), 1);
        EXPECT_TRUE(pipeline->lock()->touchingTrackpads.empty());
        EXPECT_EQ(input.startDevices(), 0);
    }
    // The input is gone, the device still calls: its context outlives the input.
    EXPECT_EQ(trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 3.0), 1);
    // The frames at 2.0 and 3.0 both reached the callback, and neither reached the state.
    EXPECT_EQ(framesReceived, 2);
    EXPECT_TRUE(pipeline->lock()->touchingTrackpads.empty());
}

// Two inputs side by side (two programs in one process) each feed their own pipeline.
TEST_F(GestureInputTest, EachInputFeedsItsOwnPipeline) {
    // Both inputs use the same callback function, so the context is what leads each frame to the
    // right pipeline.
    platform::sim::SimulatedDesktop otherDesktop;
    platform::sim::SimulatedTrackpad& otherTrackpad = otherDesktop.addTrackpad(false);
    Multitouch otherMultitouch{otherDesktop.multitouch()};
    auto otherPipeline = std::make_shared<GesturePipeline>(bookkeepingFrame);
    GestureInput input(pipeline, multitouch);
    GestureInput other(otherPipeline, otherMultitouch);
    ASSERT_EQ(input.startDevices(), 1);
    ASSERT_EQ(other.startDevices(), 1);

    trackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 1.0);
    EXPECT_EQ(pipeline->lock()->touchingTrackpads.count(trackpad.device()), 1u);
    EXPECT_TRUE(otherPipeline->lock()->touchingTrackpads.empty());
    otherTrackpad.feed({Touch{0.5f, 0.5f, 1.0f}}, 1.0);
    EXPECT_EQ(otherPipeline->lock()->touchingTrackpads.count(otherTrackpad.device()), 1u);
    EXPECT_EQ(pipeline->lock()->touchingTrackpads.size(), 1u);
}

TEST_F(GestureInputTest, NothingStartsWithoutAFrameCallback) {
    // This pipeline is built with no callback, so there is nothing to start the device with.
    GestureInput input(std::make_shared<GesturePipeline>(), multitouch);
    EXPECT_EQ(input.startDevices(), 0);
    EXPECT_FALSE(desktop.multitouch().isStarted(trackpad));
}

TEST_F(GestureInputTest, ThreadedFramesWhileTheMainThreadResetsThePipeline) {
    std::vector<std::string> violations;
    std::mutex violationsMutex;
    // Collects lock violations, which may be reported from either thread, hence the mutex. The
    // list and the mutex are declared first, so they outlive it.
    platform::ScopedLockViolationReaction reaction([&](const std::string& message) {
        std::lock_guard guard(violationsMutex);
        violations.push_back(message);
    });
    GestureInput input(pipeline, multitouch);
    ASSERT_EQ(input.startDevices(), 1);
    pipeline->setOverlayContactCapture(true);

    constexpr int frames = 3000;
    std::atomic<bool> done{false};
    std::thread framework([&] {
        double t = 0;
        for (int i = 0; i < frames; ++i) {
            t += 0.008;
            // With 3000 frames the last index is 2999, and 2999 % 30 is 29, so the run ends with a
            // lift, as the last check needs. In between x runs from 0.2 to 0.76 and the third
            // finger reaches 0.96.
            if (i % 30 == 29) {
                trackpad.feed({}, t); // every finger lifts
            } else {
                float x = 0.2f + 0.02f * static_cast<float>(i % 30);
                trackpad.feed({{x, 0.5f, 1.0f}, {x + 0.1f, 0.5f, 1.0f}, {x + 0.2f, 0.5f, 1.0f}}, t);
            }
        }
        done = true;
    });

    int resets = 0;
    // Makes at least 100 resets, even when the feeding ends early.
    while (!done || resets < 100) {
        {
            auto state = pipeline->lock();
            state->resetGesturePipeline(resets % 2 == 0);
            state->changeRecognizerOptions().swipeDistance = resets % 2 ? 0.12f : 0.2f;
        }
        auto sample = pipeline->overlaySnapshot();
        EXPECT_LE(sample.contacts.size(), 3u);
        ++resets;
    }
    framework.join();

    EXPECT_EQ(framesReceived, frames);
    EXPECT_TRUE(violations.empty());
    auto state = pipeline->lock();
    // None is left if a reset came after the last frame, otherwise the one device's recognizer.
    EXPECT_LE(state->recognizers.size(), 1u);
    EXPECT_TRUE(state->touchingTrackpads.empty()); // the last frame lifted every finger
}

} // namespace corvane
