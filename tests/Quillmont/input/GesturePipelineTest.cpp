/*
 * Exercises the state that a gesture pipeline keeps behind one lock: its starting values, the
 * overlay sample, the contact counters, the reset and the published recognizer options. Code
 * reaches the state through the guard that lock() returns, and calls such as
 * changeRecognizerOptions() and resetGesturePipeline() are made on that guard. Calls made on the
 * pipeline itself, such as setOverlayContactCapture(), take the lock on their own, so the guard
 * has to be gone first. The last two tests record broken lock rules as text instead of letting
 * them end the run.
 */
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/KeyboardEventTag.h"
#include "platform/LockChecks.h"
#include "platform/ManualScheduler.h"
#include "support/FakeDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

namespace {

// Handles that serve here as map and set keys. The tests need them to differ from one another,
// since they check which device's entry survives.
const MultitouchDevice builtIn = fakeDevice(0);
const MultitouchDevice external = fakeDevice(1);
const MultitouchDevice third = fakeDevice(2);

// Builds a sample that differs from TrackpadOverlaySample::empty(), so a comparison shows whether
// the pipeline kept or cleared it. Each call returns equal values, so the expected side can be
// built afresh.
TrackpadOverlaySample touchingSample() {
    TrackpadOverlaySample sample;
    sample.contacts = {{Touch{0.5f, 0.5f, 1.0f}, true}};
    sample.updatedAt = 12.5;
    sample.isTouching = true;
    sample.quadrant = Gesture::Quadrant::upperLeft;
    sample.pressureStage = 1;
    sample.pressureUpdatedAt = 12.4;
    return sample;
}

} // namespace

TEST(GesturePipeline, StartsWithTheDocumentedValues) {
    GesturePipeline pipeline;
    auto state = pipeline.lock();
    EXPECT_TRUE(state->recognizers.empty());
    EXPECT_EQ(state->recognizerOptions(), Recognizer::Options{});
    EXPECT_FLOAT_EQ(state->recognizerOptions().swipeDistance, 0.12f);
    EXPECT_TRUE(state->previewEnabled);
    EXPECT_FALSE(state->previewDevice);
    EXPECT_FALSE(state->shownPreviewGesture);
    EXPECT_FALSE(state->gestureBundleID);
    EXPECT_TRUE(state->interactivePinches.empty());
    EXPECT_TRUE(state->pinchKinds.empty());
    EXPECT_FALSE(state->ignoreBuiltInTrackpad);
    EXPECT_EQ(state->typingPauseUntil, 0);
    EXPECT_FALSE(state->secureTyping);
    EXPECT_FALSE(state->manualGesturePause);
    EXPECT_TRUE(state->touchingTrackpads.empty());
    EXPECT_TRUE(state->touchesToIgnore.empty());
    EXPECT_FALSE(state->refreshingTrackpadListeners);
    EXPECT_FALSE(state->captureOverlayContacts);
    EXPECT_FALSE(state->overlayDevice);
    EXPECT_EQ(state->overlaySample, TrackpadOverlaySample::empty());
    EXPECT_TRUE(state->contactSamples.empty());
    // A pipeline built without a frame callback hands out null here rather than a default
    // function.
    EXPECT_EQ(pipeline.onFrame(), nullptr);
}

TEST(GesturePipeline, KeyboardTagIsCRVNReadBigEndian) {
    // The bytes from high to low are 0x43, 0x52, 0x56 and 0x4E, the ASCII codes of C, R, V and N.
    EXPECT_EQ(corvaneKeyboardEventTag, 0x4352564E);
    // The same value in decimal, which pins the number whichever way it is written elsewhere.
    EXPECT_EQ(corvaneKeyboardEventTag, 1129469518);
}

TEST(GesturePipeline, OverlayCaptureEmptiesTheSampleOnlyWhenItChanges) {
    GesturePipeline pipeline;
    pipeline.setOverlayContactCapture(true);
    {
        // The guard lives in its own block because the next setOverlayContactCapture() takes the
        // same lock.
        auto state = pipeline.lock();
        EXPECT_TRUE(state->captureOverlayContacts);
        state->overlayDevice = builtIn;
        state->overlaySample = touchingSample();
    }
    // Capture is already on, so this call changes nothing and has to leave both the sample and its
    // device alone.
    pipeline.setOverlayContactCapture(true);
    EXPECT_EQ(pipeline.overlaySnapshot(), touchingSample());
    // The temporary guard is released when this check has been evaluated, so the calls that follow
    // find the lock free.
    EXPECT_EQ(pipeline.lock()->overlayDevice, builtIn);

    pipeline.setOverlayContactCapture(false);
    EXPECT_EQ(pipeline.overlaySnapshot(), TrackpadOverlaySample::empty());
    EXPECT_FALSE(pipeline.lock()->overlayDevice);
    // Plants a sample while capture is off. Switching on must then clear it as well, or a new
    // capture would begin by showing old touches.
    pipeline.lock()->overlaySample = touchingSample();
    pipeline.setOverlayContactCapture(true);
    EXPECT_EQ(pipeline.overlaySnapshot(), TrackpadOverlaySample::empty());
}

TEST(GesturePipeline, ResettingContactSamplesKeepsIdsAndZeroesPeaks) {
    GesturePipeline pipeline;
    // With no devices known the reset has nothing to zero, and it must not invent an entry.
    pipeline.resetTrackpadContactSamples();
    EXPECT_TRUE(pipeline.contactSampleSnapshot().empty());

    {
        auto state = pipeline.lock();
        // The device with id 2 goes in first on purpose: the snapshot below still lists id 1
        // first, so its order comes from the ids and not from insertion.
        state->contactSamples[external] = ContactSample{2, 4, 3};
        state->contactSamples[builtIn] = ContactSample{1, 5, 5};
    }
    EXPECT_EQ(pipeline.contactSampleSnapshot(), (std::vector<ContactSample>{{1, 5, 5}, {2, 4, 3}}));
    // The reset keeps each entry and its id and zeroes the other two numbers: {1, 5, 5} becomes
    // {1, 0, 0}.
    pipeline.resetTrackpadContactSamples();
    EXPECT_EQ(pipeline.contactSampleSnapshot(), (std::vector<ContactSample>{{1, 0, 0}, {2, 0, 0}}));
}

TEST(GesturePipeline, ResetDropsPerDeviceGestureStateAndCanIgnoreRestingFingers) {
    for (bool ignoring : {false, true}) {
        SCOPED_TRACE(ignoring ? "ignoring current touches" : "not ignoring");
        GesturePipeline pipeline;
        // The guard is held for the whole round, which the reset permits because it is called on
        // the guarded state and does not lock again.
        auto state = pipeline.lock();
        state->recognizers[builtIn] = std::make_shared<Recognizer>();
        state->pinchKinds.insert_or_assign(builtIn, ActionKind::showApps);
        state->previewDevice = builtIn;
        state->shownPreviewGesture = Gesture::swipe(3, Gesture::Direction::left);
        state->overlayDevice = builtIn;
        state->overlaySample = touchingSample();
        // Two devices are being touched and a third is already ignored. With no overlap between
        // the sets, the checks can tell a union from a replacement.
        state->touchingTrackpads = {builtIn, external};
        state->touchesToIgnore = {third};
        // The counters, the quadrant actions set next and the manual pause are settings or totals
        // that a reset has to leave in place.
        state->contactSamples[builtIn] = ContactSample{1, 3, 3};
        state->changeRecognizerOptions().quadrantActions.insert("3-quadrant-upper-left");
        state->manualGesturePause = true;

        state->resetGesturePipeline(ignoring);

        EXPECT_TRUE(state->recognizers.empty());
        EXPECT_TRUE(state->pinchKinds.empty());
        EXPECT_FALSE(state->previewDevice);
        EXPECT_FALSE(state->shownPreviewGesture);
        EXPECT_FALSE(state->overlayDevice);
        EXPECT_EQ(state->overlaySample, TrackpadOverlaySample::empty());
        // The record of touched devices survives, because the fingers are still down and the reset
        // does not lift them.
        EXPECT_EQ(state->touchingTrackpads, (std::unordered_set<MultitouchDevice>{builtIn, external}));
        EXPECT_EQ(state->contactSamples.at(builtIn), (ContactSample{1, 3, 3}));
        EXPECT_TRUE(state->recognizerOptions().quadrantActions.contains("3-quadrant-upper-left"));
        EXPECT_TRUE(state->manualGesturePause);
        if (ignoring) {
            // The touched devices are added to those already ignored: {builtIn, external} joined
            // with {third} gives all three.
            EXPECT_EQ(state->touchesToIgnore, (std::unordered_set<MultitouchDevice>{builtIn, external, third}));
        } else {
            // Without the flag the set is neither extended nor cleared, so the earlier entry for
            // the third device stays.
            EXPECT_EQ(state->touchesToIgnore, std::unordered_set<MultitouchDevice>{third});
        }
    }
}

TEST(GesturePipeline, InteractivePinchNamesFollowTheMap) {
    GesturePipeline pipeline;
    auto state = pipeline.lock();
    state->setInteractivePinches({{"4-pinch-in", ActionKind::showApps}, {"5-pinch-in", ActionKind::showApps}});
    // The names are the keys of the map just set, so two gestures that share one action still give
    // two names.
    EXPECT_EQ(state->interactivePinchNames(), (GestureNameSet{"4-pinch-in", "5-pinch-in"}));
    EXPECT_EQ(state->interactivePinches.at("5-pinch-in"), ActionKind::showApps);
    // Setting an empty map replaces the old one instead of merging with it, and the names go with
    // it.
    state->setInteractivePinches({});
    EXPECT_TRUE(state->interactivePinchNames().empty());
}

TEST(GesturePipeline, EveryChangeOfTheRecognizerOptionsIsANewPublication) {
    GesturePipeline pipeline;
    auto state = pipeline.lock();
    // Held by value, so the later comparison is against the old number and not against the live
    // field.
    const auto first = state->recognizerOptions().publication;
    state->changeRecognizerOptions().swipeDistance = 0.2f;
    const auto second = state->recognizerOptions().publication;
    EXPECT_NE(second, first);
    // The pinch map counts as a change of the options too, even though it is not set through
    // changeRecognizerOptions(). The swipe distance set earlier must come through it unchanged.
    state->setInteractivePinches({{"4-pinch-in", ActionKind::showApps}});
    EXPECT_NE(state->recognizerOptions().publication, second);
    EXPECT_FLOAT_EQ(state->recognizerOptions().swipeDistance, 0.2f);
}

// Collects lock violations as messages in the order they occur, so a test can break a rule on
// purpose, carry on and compare the list afterwards.
class GesturePipelineLockTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body. Without it, a build with the checks compiled
        // out would fail the test that expects messages.
        if constexpr (!platform::LockChecks::enabled) {
            GTEST_SKIP() << "lock checks are compiled out of release builds";
        }
    }

    // Declared before the reaction that writes to it, so it is built earlier and destroyed later
    // than that reaction.
    std::vector<std::string> violations;
    platform::ScopedLockViolationReaction reaction{
        [this](const std::string& message) { violations.push_back(message); }};
    GesturePipeline pipeline;
    platform::ManualScheduler scheduler;
};

TEST_F(GesturePipelineLockTest, OrdinaryOperationsKeepTheLockDiscipline) {
    pipeline.setOverlayContactCapture(true);
    pipeline.resetTrackpadContactSamples();
    {
        auto state = pipeline.lock();
        // The check asks about the calling thread, so it tells ownership by this test from
        // ownership by another thread.
        EXPECT_TRUE(pipeline.recognizerLock().isHeldByCurrentThread());
        state->changeRecognizerOptions().swipeDistance = 0.2f;
        // Resetting under the guard is allowed and must record no violation. The work that follows
        // a reset has to wait until the block ends.
        state->resetGesturePipeline(true);
    }
    EXPECT_FALSE(pipeline.recognizerLock().isHeldByCurrentThread());
    // What the caller of a reset does next, with the lock released.
    scheduler.post([] {});
    (void)pipeline.overlaySnapshot();
    (void)pipeline.contactSampleSnapshot();
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(violations.empty()) << violations.front();
}

TEST_F(GesturePipelineLockTest, PostingOrReenteringUnderTheLockIsCaught) {
    {
        auto state = pipeline.lock();
        // Permitted while the lock is held, so it adds no message to the list compared below.
        state->resetGesturePipeline(false);
        scheduler.post([] {});                   // a continuation must be scheduled after releasing the lock
        pipeline.setOverlayContactCapture(true); // takes the lock again
        // Stands in for the entry of a function that must not run under this lock. The text passed
        // in becomes the start of the message.
        platform::LockChecks::assertNoLeafLockHeld("Store::perform");
    }
    // The exact list fixes the order and number of reports: one each for the post, the second
    // locking and the assertion.
    EXPECT_EQ(violations, (std::vector<std::string>{"Scheduler::post called while holding recognizerLock",
                                                    "recognizerLock taken twice by the same thread",
                                                    "Store::perform called while holding recognizerLock"}));
    // The re-entry did not deadlock and left the lock usable.
    EXPECT_TRUE(pipeline.lock()->captureOverlayContacts);
}

} // namespace corvane
