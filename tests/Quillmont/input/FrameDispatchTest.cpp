/*
 * Feeds scripted finger frames through simulated trackpads and checks what comes out on the main
 * queue: gestures performed, feedback labels, preview updates, Dock pinches and shortcut loops.
 * The tests take one of two roads. Frame tests go through the device callback, which works on the
 * locked pipeline state and leaves results on the scheduler, so the queue has to run before they
 * look. Delivery tests build a FrameResult by hand and call the delivery step directly.
 * Assignments must be saved and published through the options before frames are sent, which
 * assign() does in one step.
 */
#include "Quillmont/input/FrameDispatch.h"

#include "Quillmont/actions/DockPinch.h"
#include "Quillmont/input/FrameRoute.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/PipelineHost.h"
#include "support/ActionFixture.h"
#include "support/FrameScript.h"
#include "support/RecordingPreview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace corvane {

namespace {

using Phase = Recognizer::DockPinchPhase;
using platform::sim::SimulatedTrackpad;

// Hands delivery the fixture's own store, Dock pinch and preview, so a test can inspect the very
// objects a result acted on. It holds references and owns none of the three, so they must outlive
// it.
class TestHost final : public PipelineHost {
public:
    TestHost(Store& store, DockPinch& dockPinch, RecordingPreview& preview)
        : store_(store), dockPinch_(dockPinch), preview_(preview) {}

    Store& store() override { return store_; }
    // The same store answers for the actions, so a gesture performed through this interface uses
    // the assignments that assign() saved.
    GestureActions& actions() override { return store_; }
    DockPinch& dockPinch() override { return dockPinch_; }
    WindowPlacementPreview& quadrantWindowPreview() override { return preview_; }
    // Shows nothing: the names are kept in order of arrival, so a test can check which gestures
    // were shown and how many.
    void showDemoGesture(const Gesture& gesture) override { demos.push_back(gesture.name()); }

    std::vector<std::string> demos;

private:
    Store& store_;
    DockPinch& dockPinch_;
    RecordingPreview& preview_;
};

// Scripted fingers on one trackpad. play() sends the frames written since the last call, each
// at its time: the main queue's clock moves with the frames, running what falls due.
class Fingers {
public:
    Fingers(SimulatedTrackpad& pad, platform::ManualScheduler& clock) : pad_(pad), clock_(clock) {}

    FrameScript script;

    void play() { send(true); }
    // Sends the frames without running the main queue.
    void send() { send(false); }

private:
    // Both public calls end here. With keepingTime the clock moves to the frame's time before the
    // frame is fed, so a continuation due earlier runs before the new touches arrive. Without it
    // the results stay queued for the test to run or drop.
    void send(bool keepingTime) {
        for (; played_ < script.frames.size(); ++played_) {
            const auto& frame = script.frames[played_];
            if (keepingTime) clock_.advanceTo(frame.time);
            pad_.feed(frame.touches, frame.time);
        }
    }

    SimulatedTrackpad& pad_;
    platform::ManualScheduler& clock_;
    // Index of the first frame not yet sent. It survives between calls, so a test can append to
    // the script in the middle of a touch and send just the new part.
    std::size_t played_ = 0;
};

class FrameDispatchTest : public ActionFixture {
protected:
    // The route is set before the devices start, so that the first frame already finds one. Two
    // devices are expected because the members below add a built-in and an external trackpad.
    FrameDispatchTest() {
        desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
        frames->setFrameRoute(
            std::make_shared<FrameRoute>(FrameRoute{desktop.scheduler(), desktop.workspace(), &multitouch, host}));
        EXPECT_EQ(input.startDevices(), 2);
        store->setShowGestureFeedback(true);
        store->setOnGestureFeedback([this](const std::string& label) { labels.push_back(label); });
    }

    // Saves the map, then refreshes the options for no profile; without the refresh the
    // recognizers would go on with the sets derived before. A failed ASSERT leaves this helper,
    // not the calling test.
    void assign(Store::ActionMap actions) {
        ASSERT_TRUE(desktop.files().createDirectories(store->configURL().parent_path()));
        ASSERT_TRUE(store->save(std::move(actions)));
        options.refresh(std::nullopt, false);
    }

    // Returns a shared copy taken under the lock, or null when the device has no recognizer. The
    // recognizer itself is then read without the lock, so use this while no other thread is
    // feeding frames.
    std::shared_ptr<Recognizer> recognizerOf(const SimulatedTrackpad& pad) {
        auto state = frames->lock();
        auto found = state->recognizers.find(pad.device());
        return found == state->recognizers.end() ? nullptr : found->second;
    }

    // Delivers a result as the frame callback would have, for the device's current recognizer.
    void deliver(const SimulatedTrackpad& pad, FrameDispatch::FrameResult result) {
        // Delivery drops a result whose recognizer is no longer the device's current one, so a
        // result built without one gets the registered recognizer, made here if the slot is empty.
        // The lock ends with this block, before delivery starts.
        if (!result.recognizer) {
            auto state = frames->lock();
            auto& slot = state->recognizers[pad.device()];
            if (!slot) slot = std::make_shared<Recognizer>();
            result.recognizer = slot;
        }
        FrameDispatch::deliverFrameResult(*frames, *frames->frameRoute(), pad.device(), result);
    }

    // Counts tasks that are due now as well as those waiting for a later time, which is how the
    // tests notice scheduling that should not happen.
    std::size_t pending() { return desktop.scheduler().pendingCount(); }

    // Members are built in this order: the input needs the pipeline and the multitouch wrapper,
    // the host needs the Dock pinch and the preview, and the options need the pipeline, the
    // preview and the Dock pinch. Keep that order when adding one.
    std::shared_ptr<GesturePipeline> frames = std::make_shared<GesturePipeline>(&FrameDispatch::onFrame,
                                                                                &FrameDispatch::onTouches);
    Multitouch multitouch{desktop.multitouch()};
    SimulatedTrackpad& builtIn = desktop.addTrackpad(true);
    SimulatedTrackpad& external = desktop.addTrackpad(false);
    GestureInput input{frames, multitouch};
    RecordingPreview preview;
    DockPinch dockPinch{{*store, store->probes(), store->systemActions()}, desktop.events(), desktop.scheduler()};
    std::shared_ptr<TestHost> host = std::make_shared<TestHost>(*store, dockPinch, preview);
    GestureOptions options{{.store = *store,
                            .pipeline = *frames,
                            .preview = preview,
                            .system = desktop.systemInfo(),
                            .accessibility = desktop.accessibility(),
                            .events = desktop.events(),
                            .dockPinchProbeSucceeded = [this] { return dockPinch.probeSucceeded(); }}};
    Fingers onBuiltIn{builtIn, desktop.scheduler()};
    Fingers onExternal{external, desktop.scheduler()};
    std::vector<std::string> labels;
};

} // namespace

// ---- The frame callback ----

TEST_F(FrameDispatchTest, ASwipeReachesTheStoreThroughTheMainQueue) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}});
    onExternal.script.down(3, 0.6f, 0.5f).move(-0.2f, 0).lift();
    onExternal.play();
    // play() moves the clock before it feeds a frame, so whatever the last frame queues is still
    // waiting when it returns.
    desktop.scheduler().runPending();
    EXPECT_EQ(takeLines(), Lines{"gesture: 3-swipe-left"});
    EXPECT_EQ(labels, Lines{"⌘["});
}

// This host's touchpads hand the frames over as typed touches: the same road, no records.
TEST_F(FrameDispatchTest, TypedTouchesTakeTheSameRoadAsRecords) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}});
    FrameScript script;
    script.down(3, 0.6f, 0.5f).move(-0.2f, 0).lift();
    // Takes the callback for typed touches and calls it by hand, moving the clock before each
    // frame as play() does, so the outcome can be compared with the test above.
    const platform::ContactFrameCallback callback = input.frameCallback();
    std::int32_t frameNumber = 0;
    for (const auto& frame : script.frames) {
        desktop.scheduler().advanceTo(frame.time);
        callback(external.device(), std::span<const Touch>(frame.touches), frame.time, frameNumber++);
    }
    desktop.scheduler().runPending();
    EXPECT_EQ(takeLines(), Lines{"gesture: 3-swipe-left"});
    EXPECT_EQ(labels, Lines{"⌘["});
}

TEST_F(FrameDispatchTest, ATouchThatBeginsWhilePausedIsIgnoredUntilItsFingersLift) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}});
    // Each pause is switched straight in the pipeline state. The first two are flags, while typing
    // is a point in time: 100 s ahead counts as paused, and 0 ends the pause.
    const std::vector<std::pair<std::string, std::function<void(GesturePipeline::State&, bool)>>> pauses = {
        {"menu", [](GesturePipeline::State& s, bool on) { s.manualGesturePause = on; }},
        {"secure typing", [](GesturePipeline::State& s, bool on) { s.secureTyping = on; }},
        {"typing", [this](GesturePipeline::State& s,
                          bool on) { s.typingPauseUntil = on ? desktop.scheduler().uptime() + 100 : 0; }},
    };
    for (const auto& [label, pause] : pauses) {
        SCOPED_TRACE(label);
        // The temporary lock lives to the end of this statement, so the change is made while it is
        // held.
        pause(*frames->lock(), true);
        onExternal.script.down(3, 0.6f, 0.5f);
        onExternal.play();
        {
            auto state = frames->lock();
            EXPECT_TRUE(state->touchesToIgnore.contains(external.device()));
            EXPECT_TRUE(state->touchingTrackpads.contains(external.device()));
            // The pause ends in the middle of the touch with the device still in touchesToIgnore;
            // that entry, not the pause, has to hold back the rest of the swipe.
            pause(*state, false);
        }
        // Still ignored after the pause ended, to the end of the touch.
        onExternal.script.move(-0.2f, 0);
        onExternal.play();
        EXPECT_EQ(recognizerOf(external), nullptr);
        onExternal.script.lift();
        onExternal.play();
        {
            auto state = frames->lock();
            EXPECT_FALSE(state->touchesToIgnore.contains(external.device()));
            EXPECT_FALSE(state->touchingTrackpads.contains(external.device()));
        }
        EXPECT_EQ(recognizerOf(external), nullptr);
        desktop.scheduler().runPending();
        EXPECT_TRUE(takeLines().empty());

        // The same swipe from a fresh touch is recognized, which shows that the lift cleared the
        // mark and that the earlier silence was not due to the script.
        onExternal.script.down(3, 0.6f, 0.5f).move(-0.2f, 0).lift();
        onExternal.play();
        desktop.scheduler().runPending();
        EXPECT_EQ(takeLines(), Lines{"gesture: 3-swipe-left"});
        // Drops the recognizer this swipe created, because the next round expects none for the
        // device.
        frames->lock()->resetGesturePipeline(false);
    }
}

TEST_F(FrameDispatchTest, FramesDuringADeviceRestartAreDroppedWithoutIgnoringTheTouch) {
    // The trackpad is still counted as touched during a restart, but unlike a pause this sets no
    // ignore mark that would last until the fingers lift.
    frames->lock()->refreshingTrackpadListeners = true;
    onExternal.script.down(2, 0.5f, 0.5f);
    onExternal.play();
    auto state = frames->lock();
    EXPECT_TRUE(state->touchingTrackpads.contains(external.device()));
    EXPECT_TRUE(state->touchesToIgnore.empty());
    EXPECT_TRUE(state->recognizers.empty());
    EXPECT_TRUE(state->contactSamples.empty());
}

TEST_F(FrameDispatchTest, AnIgnoredBuiltInTrackpadOnlyCountsAsTouched) {
    frames->setOverlayContactCapture(true);
    // Capture is already on at this point, so the empty overlay below is due to the ignored device
    // and not to capture being off.
    frames->lock()->ignoreBuiltInTrackpad = true;
    onBuiltIn.script.down(2, 0.5f, 0.5f);
    onBuiltIn.play();
    {
        auto state = frames->lock();
        EXPECT_TRUE(state->touchingTrackpads.contains(builtIn.device()));
        EXPECT_TRUE(state->recognizers.empty());
        EXPECT_TRUE(state->contactSamples.empty());
        EXPECT_TRUE(state->touchesToIgnore.empty());
        EXPECT_EQ(state->overlaySample, TrackpadOverlaySample::empty());
    }
    onExternal.script.down(3, 0.5f, 0.5f);
    onExternal.play();
    auto state = frames->lock();
    EXPECT_EQ(state->overlayDevice, external.device());
    EXPECT_EQ(state->overlaySample.contacts.size(), 3u);
    // The id is 1 because the ignored built-in touch took no number. Both peaks are 3, as all
    // three fingers were counted and accepted.
    EXPECT_EQ(state->contactSamples.at(external.device()), (ContactSample{.id = 1, .rawPeak = 3, .acceptedPeak = 3}));
}

TEST_F(FrameDispatchTest, TheOverlayFollowsTheDeviceThatTouchedLast) {
    frames->setOverlayContactCapture(true);
    onExternal.script.down(2, 0.5f, 0.5f);
    onExternal.play();
    // Each script runs on its own time, so the built-in one is first brought to 0.01 s after the
    // external one's last frame; otherwise its frames could lie behind the clock.
    onBuiltIn.script.until(onExternal.script.now + 0.01).down(1, 0.2f, 0.2f);
    onBuiltIn.play();
    EXPECT_EQ(frames->lock()->overlayDevice, external.device()); // the other still touches

    // The lift alone does not hand the overlay over: the sample keeps its two contacts with
    // isTouching false until the built-in trackpad's next touching frame takes its place.
    onExternal.script.lift();
    onExternal.play();
    auto sample = frames->overlaySnapshot();
    EXPECT_FALSE(sample.isTouching);
    EXPECT_EQ(sample.contacts.size(), 2u); // the last touching frame stays
    EXPECT_EQ(sample.updatedAt, desktop.scheduler().uptime());

    onBuiltIn.script.hold(0.02);
    onBuiltIn.play();
    auto state = frames->lock();
    EXPECT_EQ(state->overlayDevice, builtIn.device());
    ASSERT_EQ(state->overlaySample.contacts.size(), 1u);
    EXPECT_TRUE(state->overlaySample.contacts[0].accepted);
    // Samples are numbered across devices in the order the touches began: external 1, built-in 2,
    // even though the built-in one had to wait for the overlay.
    EXPECT_EQ(state->contactSamples.at(external.device()).id, 1);
    EXPECT_EQ(state->contactSamples.at(builtIn.device()).id, 2);
}

TEST_F(FrameDispatchTest, RestingFingersScheduleNothing) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}, {"1-double-tap", Action{.keys = "cmd+c"}}});
    frames->setOverlayContactCapture(true);
    // These frames are played and the queue is emptied, so work that belongs to the start of the
    // touch is out of the way before the count begins.
    onExternal.script.down(3, 0.5f, 0.5f).hold(0.05);
    onExternal.play();
    desktop.scheduler().runPending();
    ASSERT_EQ(pending(), 0u);
    onExternal.script.hold(10.0); // 1000 frames
    // Sent without running the queue, so a task posted by even one of the frames would still be
    // there to count.
    onExternal.send();
    EXPECT_EQ(pending(), 0u);
}

// ---- Held single taps ----

TEST_F(FrameDispatchTest, AHeldTapIsScheduledOncePerDeadline) {
    // The double tap is what makes a single tap wait: it cannot be performed until a second tap
    // can no longer follow.
    assign({{"1-tap", Action{.keys = "cmd+t"}}, {"1-double-tap", Action{.keys = "cmd+c"}}});
    onExternal.script.tap(0.4f, 0.5f);
    onExternal.play();
    desktop.scheduler().runPending();
    // The single tap is held for 0.28 s after the script's last frame, its lift.
    const double firstDeadline = onExternal.script.now + 0.28;
    ASSERT_EQ(pending(), 1u);
    EXPECT_NEAR(*desktop.scheduler().nextDueTime(), firstDeadline, 1e-6);
    onExternal.script.frame({}).frame({}); // the same deadline again
    onExternal.play();
    EXPECT_EQ(pending(), 1u);

    // A distant second tap releases the first at its lift and is held in its turn.
    onExternal.script.until(firstDeadline - 0.1).tap(0.8f, 0.5f);
    onExternal.play();
    // The first tap's continuation, the released first tap, the second tap's continuation.
    EXPECT_EQ(pending(), 3u);
    // By 0.01 s past the first deadline both the stale continuation and the released tap have run,
    // yet the tap is performed once.
    desktop.scheduler().advanceTo(firstDeadline + 0.01); // the first continuation is stale
    EXPECT_EQ(takeLines(), Lines{"gesture: 1-tap"});
    // The second tap began 0.1 s before the first deadline, so its own deadline lies at least 0.18
    // s after that one. The clock now reaches 0.31 s after it and the second tap is performed.
    desktop.scheduler().advance(0.3);
    EXPECT_EQ(takeLines(), Lines{"gesture: 1-tap"});
}

TEST_F(FrameDispatchTest, AHeldTapIsDroppedWhenTheProfileChangedMeanwhile) {
    assign({{"1-tap", Action{.keys = "cmd+t"}}, {"1-double-tap", Action{.keys = "cmd+c"}}});
    onExternal.script.tap(0.4f, 0.5f);
    onExternal.play();
    // The front application changes while the tap is held. Two results are checked below: nothing
    // is performed, and the recognizer no longer holds a tap that a later frame could release.
    frontApp("com.apple.TextEdit");
    desktop.scheduler().advance(1);
    EXPECT_TRUE(takeLines().empty());
    EXPECT_EQ(recognizerOf(external)->pendingSingleTapDeadline(), std::nullopt); // flushed
}

TEST_F(FrameDispatchTest, AHeldTapFiresAtOnceWhenItsDeadlineHasPassed) {
    // 10.33 - 10.05 leaves 0.28 s to wait. A deadline passed 0.5 s ago gives 0, and so does NaN,
    // which fails every ordering comparison and could slip through a plain clamp as a delay.
    EXPECT_NEAR(FrameDispatch::heldTapDelay(10.33, 10.05), 0.28, 1e-9);
    EXPECT_EQ(FrameDispatch::heldTapDelay(10.0, 10.5), 0.0);
    EXPECT_EQ(FrameDispatch::heldTapDelay(std::nan(""), 10.5), 0.0);
}

// ---- Main-thread delivery ----

TEST_F(FrameDispatchTest, APendingThreeFingerGestureReachesThePreview) {
    const auto swipe = Gesture::swipe(3, Gesture::Direction::left);
    // Three deliveries leave two updates: the first shows the swipe, the second says nothing
    // changed and adds none, and with the setting off the preview is told none.
    deliver(external, {.previewChanged = true, .pending = swipe});
    deliver(external, {.previewChanged = false, .pending = swipe});
    store->setShowQuadrantWindowPreview(false);
    deliver(external, {.previewChanged = true, .pending = swipe});
    EXPECT_EQ(preview.updates, (Lines{"3-swipe-left", "none"}));
}

TEST_F(FrameDispatchTest, ABeginningDockPinchShowsTheGestureTheFingersPerform) {
    const auto pinchIn = Gesture::pinch(5, Gesture::PinchDirection::inward);
    // The last value in the frame marks a pinch that resumes. The fingers then do the opposite of
    // the named gesture, so a five-finger pinch-in is shown as 5-spread, with the finger count
    // kept.
    deliver(external,
            {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::began, 0.9, true}, .frameKind = ActionKind::showApps});
    EXPECT_EQ(dockPinch.owner(), external.device());
    // Frees the Dock pinch, so that the next refusal comes from the absent kind and not from a
    // pinch already in progress.
    dockPinch.cancel();
    // Refused by the Dock pinch (no kind), still shown.
    deliver(external, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::began, 0.9, false}});
    EXPECT_FALSE(dockPinch.owner());
    // A changed phase adds no demo, which is why three frames leave two names.
    deliver(external, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::changed, 1.2, false}});
    EXPECT_EQ(host->demos, (Lines{"5-spread", "5-pinch-in"}));
}

TEST_F(FrameDispatchTest, AnEndedDockPinchTheDockTookReportsItsAction) {
    store->setGestureHaptics(true);
    const auto pinchIn = Gesture::pinch(4, Gesture::PinchDirection::inward);
    // The first round reports Show/Hide Apps and is shown as 4-pinch-in. The second has the same
    // gesture and kind but resumes, so it reports Close Apps and is shown as 4-spread. Each taken
    // end gives one haptic pulse, two in all.
    for (bool resuming : {false, true}) {
        deliver(external, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::began, 0.5, resuming},
                           .frameKind = ActionKind::showApps});
        deliver(external, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::ended, 1.5, resuming}});
    }
    // Another device's end is not taken and reports nothing.
    deliver(builtIn, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::ended, 1.5, false}});
    EXPECT_EQ(labels, (Lines{"Show/Hide Apps", "Close Apps"}));
    EXPECT_EQ(desktop.effects().of<platform::sim::HapticPulseEffect>().size(), 2u);
    EXPECT_EQ(host->demos, (Lines{"4-pinch-in", "4-spread"}));
}

TEST_F(FrameDispatchTest, LiftingStopsOnlyThisDevicesRepeatWhileTouchingLoop) {
    frontApp("com.apple.Notes");
    const auto target = desktop.workspace().frontmostApplication();
    const Action held{.keys = "cmd+down", .repeatWhileTouching = true};
    // The last argument ties the loop to the external trackpad. A lift on the built-in one and a
    // result without a lift from the external one must both leave it running, so the loop is
    // checked after each delivery.
    store->startShortcutLoop(held, "3-tap", target, external.device());
    ASSERT_TRUE(store->shortcutLoop());

    deliver(builtIn, {.lifted = true});
    EXPECT_TRUE(store->shortcutLoop());
    deliver(external, {.lifted = false});
    EXPECT_TRUE(store->shortcutLoop());
    deliver(external, {.lifted = true});
    EXPECT_FALSE(store->shortcutLoop());

    // A loop that repeats by itself has no device and is left to run.
    store->startShortcutLoop(Action{.keys = "cmd+down"}, "3-tap", target, std::nullopt);
    deliver(external, {.lifted = true});
    EXPECT_TRUE(store->shortcutLoop());
}

TEST_F(FrameDispatchTest, FiveFingerSpreadCancelsTheDockPinchBeforeItIsPerformed) {
    const auto pinchIn = Gesture::pinch(4, Gesture::PinchDirection::inward);
    // The Dock pinch begins on the built-in trackpad and the spread comes from the external one,
    // so the cancellation does not depend on which device owns the pinch.
    deliver(builtIn, {.frame = Recognizer::DockPinchFrame{pinchIn, Phase::began, 0.5, false},
                      .frameKind = ActionKind::showApps});
    ASSERT_EQ(dockPinch.owner(), builtIn.device());
    // Clears what the beginning produced, so the list compared below holds the cancellation alone.
    takeEffects();
    deliver(external, {.gesture = Gesture::pinch(5, Gesture::PinchDirection::outward)});
    EXPECT_FALSE(dockPinch.owner());
    EXPECT_EQ(takeEffects(), Lines{"dock swipe cancelled offset 0 + hid 9 → session"});
    EXPECT_EQ(takeLines(), Lines{"gesture: 5-spread"});
}

TEST_F(FrameDispatchTest, TheTouchingDeviceIsPassedOnlyWhileFingersRest) {
    frontApp("com.apple.Notes");
    assign({{"app-gesture:com.apple.Notes:3-tap",
             Action{.keys = "cmd+down", .preset = ActionKind::shortcutLoop, .repeatWhileTouching = true}}});
    deliver(external, {.gesture = Gesture::tap(3), .stillDown = true});
    ASSERT_TRUE(store->shortcutLoop());
    EXPECT_EQ(store->shortcutLoop()->device, external.device());
    // Ends the first loop, so the last check can tell that the second delivery started none.
    store->stopShortcutLoop();

    // Fired on the lift: a single press, no loop.
    deliver(external, {.gesture = Gesture::tap(3), .stillDown = false});
    EXPECT_FALSE(store->shortcutLoop());
}

TEST_F(FrameDispatchTest, ResultsOfAReplacedRecognizerAreDropped) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}});
    onExternal.script.down(3, 0.6f, 0.5f).move(-0.2f, 0).lift();
    // send() leaves the results waiting in the main queue. The reset comes before they run, so
    // delivery finds that the recognizer they carry is no longer registered for the device.
    onExternal.send();
    frames->lock()->resetGesturePipeline(false);
    desktop.scheduler().runPending();
    EXPECT_TRUE(takeLines().empty());
}

// ---- Pinches end to end ----

TEST_F(FrameDispatchTest, AContinuousPinchDrivesTheDockAndOpensTheApps) {
    // Set before assign(), because the refresh inside it derives whether continuous Dock pinches
    // are allowed, and that depends on the system version.
    desktop.systemInfo().setOperatingSystemVersion({27, 0, 0});
    assign({{"4-pinch-in", Action{.preset = ActionKind::showApps}}});
    ASSERT_TRUE(frames->lock()->recognizerOptions().continuousDockPinches);

    onExternal.script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.06f, 6);
    onExternal.play();
    desktop.scheduler().runPending();
    EXPECT_EQ(dockPinch.owner(), external.device());
    // The kind the pinch stands for is stored per device while the fingers are still down.
    EXPECT_EQ(frames->lock()->pinchKinds.at(external.device()), ActionKind::showApps);
    EXPECT_EQ(host->demos, Lines{"4-pinch-in"});

    onExternal.script.lift();
    onExternal.play();
    // The Dock pinch uses the scheduler too, so it gets half a second after the lift to finish
    // before its owner and effects are checked.
    desktop.scheduler().advance(0.5);
    EXPECT_FALSE(dockPinch.owner());
    EXPECT_EQ(labels, Lines{"Show/Hide Apps"});
    auto effects = takeEffects();
    ASSERT_FALSE(effects.empty());
    // Just the start of the text is compared, so whatever follows -0.28 may vary.
    EXPECT_TRUE(effects.front().starts_with("dock swipe began offset -0.28")) << effects.front();
    EXPECT_EQ(effects.back(), "dock notification com.apple.launchpad.toggle");
    EXPECT_TRUE(takeLines().empty()); // a Dock pinch performs no gesture
}

TEST_F(FrameDispatchTest, AReversiblePinchIsPerformedWithTheKindItStoodFor) {
    assign({{"4-pinch-in", Action{.preset = ActionKind::showApps}}});
    onExternal.script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 5);
    onExternal.play();
    // The fingers are still down here: this pinch is performed in the middle of the touch, in
    // contrast to the continuous one above, which performs no gesture.
    desktop.scheduler().runPending();
    EXPECT_EQ(frames->lock()->pinchKinds.at(external.device()), ActionKind::showApps);
    EXPECT_EQ(takeLines(), Lines{"gesture: 4-pinch-in"});
    EXPECT_EQ(takeEffects(), Lines{"dock notification com.apple.launchpad.toggle"});
    // The stored kind must not outlast the pinch for good: after the lift and 3.5 s without
    // fingers, one empty frame gives the callback the chance to drop it.
    onExternal.script.lift().wait(3.5).frame({});
    onExternal.play();
    EXPECT_TRUE(frames->lock()->pinchKinds.empty());
}

// ---- Threads ----

TEST_F(FrameDispatchTest, ThreadedFramesOfTwoDevicesWhileOptionsArePublished) {
    assign({{"3-swipe-left", Action{.keys = "cmd+["}}, {"3-swipe-right", Action{.keys = "cmd+]"}}});
    frames->setOverlayContactCapture(true);
    constexpr int swipes = 40;
    // The devices swipe in opposite directions, from 0.6 to 0.4 and from 0.4 to 0.6, so their
    // results can be counted apart. Both scripts are finished before the threads start and are
    // then just read.
    FrameScript left;
    FrameScript right;
    for (int i = 0; i < swipes; ++i) {
        left.down(3, 0.6f, 0.5f).move(-0.2f, 0).lift().wait(0.1);
        right.down(3, 0.4f, 0.5f).move(0.2f, 0).lift().wait(0.1);
    }
    std::atomic<int> running{2};
    auto feed = [&running](SimulatedTrackpad& pad, const FrameScript& script) {
        for (const auto& frame : script.frames) pad.feed(frame.touches, frame.time);
        --running;
    };
    std::thread a(feed, std::ref(external), std::cref(left));
    std::thread b(feed, std::ref(builtIn), std::cref(right));
    int publications = 0;
    while (running > 0) {
        // Even rounds publish no profile and odd rounds Notes, while the feeding threads work with
        // the same pipeline. The swipe counts must come out the same whichever is in force.
        options.refresh(publications % 2 ? std::optional<std::string>("com.apple.Notes") : std::nullopt, false);
        (void)frames->overlaySnapshot();
        ++publications;
    }
    a.join();
    b.join();
    // The threads fed the trackpads without moving the clock, so the results are still queued. The
    // profile is put back to none before they all run here, on one thread.
    options.refresh(std::nullopt, false);
    desktop.scheduler().runPending();

    int leftCount = 0;
    int rightCount = 0;
    for (const auto& line : takeLines()) {
        leftCount += line == "gesture: 3-swipe-left";
        rightCount += line == "gesture: 3-swipe-right";
    }
    EXPECT_EQ(leftCount, swipes);
    EXPECT_EQ(rightCount, swipes);
    // Guards against the feeding threads ending before a single publication, in which case nothing
    // would have run side by side.
    EXPECT_GT(publications, 0);
}

} // namespace corvane
