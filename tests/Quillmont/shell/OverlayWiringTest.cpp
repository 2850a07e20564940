/*
 * Runs the application core on simulated input with recording panels in place of the overlay
 * windows, and checks that settings and gestures reach the right panel. A swipe played on the
 * trackpad goes through the app's own controllers to the feedback, demo and trackpad views, which
 * keep the frames and badges they were given. Setting changes are followed by a run of the
 * scheduler before their effect is checked.
 */
#include "Quillmont/replay/HeadlessAppView.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/LiveAppParts.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "support/RecordingOverlayViews.h"
#include "support/SimulatedApp.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

// The application delegate with its own controllers, the overlays on recording panels.
class OverlayWiringTest : public testing::Test, protected SimulatedApp {
protected:
    OverlayWiringTest() : SimulatedApp({false}) { desktop.pointer().moveTo({300, 300}); }

    // Runs the work queued during launch too, so a test starts from a settled state.
    void launch() {
        app.applicationDidFinishLaunching();
        desktop.scheduler().runPending();
    }
    // A three-finger swipe to the left on the trackpad.
    void swipeLeft() {
        FrameScript script(nullptr, desktop.scheduler().uptime() + 0.5);
        script.down(3, 0.6f, 0.5f).move(-0.3f, 0, 12).lift();
        play(pad, script);
    }
    // The temporary lock is released at the end of the expression, so polling this does not hold
    // up the pipeline.
    bool capturing() { return pipeline->lock()->captureOverlayContacts; }

    platform::sim::SimulatedTrackpad& pad = trackpads[0];
    RecordingDemoView feedbackView;
    RecordingDemoView demoView;
    RecordingTrackpadView trackpadView;
    // The views are declared first because their addresses are passed in here; the parts in turn
    // must exist before the core that receives them.
    LiveAppParts parts{services, store, input, OverlayViews{&feedbackView, &demoView, &trackpadView}};
    HeadlessAppView view;
    AppCore app{{services, store, *pipeline, windowManager, pinOnTop, hotkeys, parts, view, {"corvane"}}};
};

} // namespace

TEST_F(OverlayWiringTest, AGestureShowsItsActionAndDemoBadgesOneAboveTheOther) {
    store.setShowGestureFeedback(true);
    store.setShowDemoOverlay(true);
    launch();
    // Assigned after launch, so the scheduler has to run before the swipe for the new action to be
    // in place.
    store.set(Action{.keys = "cmd+c"}, "3-swipe-left");
    desktop.scheduler().runPending();

    swipeLeft();
    ASSERT_EQ(demoView.badges.size(), 1u);
    EXPECT_EQ(demoView.badges[0], Badge(DemoBadge{Gesture::swipe(3, Gesture::Direction::left)}));
    // The demo badge sits above the feedback badge: the lower one starts at 54 and is 44 high,
    // ending at 98, which leaves 10 points before 108.
    EXPECT_EQ(demoView.badgeFrames[0], Rect(530, 108, 380, 86));
    ASSERT_EQ(feedbackView.badges.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ActionBadge>(feedbackView.badges[0]));
    EXPECT_EQ(feedbackView.badgeFrames[0], Rect(530, 54, 380, 44));
    // The demo layer drew the fingers while they rested, and hides once they lifted.
    EXPECT_FALSE(demoView.trackerFrames.empty());
    desktop.scheduler().advance(0.05);
    EXPECT_FALSE(demoView.trackerVisible);
}

TEST_F(OverlayWiringTest, WithoutFeedbackTheDemoBadgeTakesTheLowerPlaceAndWithoutDemoModeNoneShows) {
    store.setShowDemoOverlay(true);
    launch();
    swipeLeft();
    ASSERT_EQ(demoView.badgeFrames.size(), 1u);
    // 54 is the place the feedback badge takes when both are shown.
    EXPECT_EQ(demoView.badgeFrames[0].minY(), 54);
    EXPECT_TRUE(feedbackView.badges.empty());

    store.setShowDemoOverlay(false);
    desktop.scheduler().runPending();
    // Turning demo mode off hides its badge at once and stops the tracker and the capture.
    EXPECT_FALSE(demoView.badgeVisible);
    EXPECT_FALSE(parts.demoOverlay().isTrackingEnabled());
    EXPECT_FALSE(capturing());
    swipeLeft();
    // The count is still the one from the first swipe, so the second added no badge.
    EXPECT_EQ(demoView.badgeFrames.size(), 1u);
}

TEST_F(OverlayWiringTest, TheTrackpadOverlayFollowsItsSettings) {
    launch();
    EXPECT_FALSE(trackpadView.visible);
    EXPECT_FALSE(capturing());

    store.setShowTrackpadOverlay(true);
    desktop.scheduler().runPending();
    EXPECT_TRUE(trackpadView.visible);
    EXPECT_TRUE(capturing());
    // Turning the overlay on also lets it be moved; the move setting decides the mouse.
    EXPECT_EQ(trackpadView.ignoresMouse, !store.moveTrackpadOverlay());
    store.setMoveTrackpadOverlay(false);
    desktop.scheduler().runPending();
    EXPECT_TRUE(trackpadView.ignoresMouse);

    swipeLeft();
    desktop.scheduler().advance(0.1);
    ASSERT_FALSE(trackpadView.cards.empty());
    EXPECT_EQ(trackpadView.cards.back().footer, "3-Finger Swipe Left");

    store.setShowTrackpadOverlay(false);
    desktop.scheduler().runPending();
    EXPECT_FALSE(trackpadView.visible);
    EXPECT_FALSE(capturing());
}

TEST_F(OverlayWiringTest, PausingGesturesHidesTheBadges) {
    store.setShowGestureFeedback(true);
    launch();
    store.set(Action{.keys = "cmd+c"}, "3-swipe-left");
    desktop.scheduler().runPending();
    swipeLeft();
    ASSERT_TRUE(feedbackView.badgeVisible);
    app.menu().toggleGesturePause();
    // Checked with no scheduler step after the pause, so the badge must be hidden within the call
    // itself.
    EXPECT_FALSE(feedbackView.badgeVisible);
}

} // namespace corvane
