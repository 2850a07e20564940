/*
 * Runs the gesture overlay on a simulated desktop and reads the result from a view that records
 * what it is told. Badges are requested by direct calls, while the tracker takes its contacts from
 * the pipeline's overlay sample on a timer. A tracker test therefore enables tracking, writes a
 * sample, advances the scheduler by a frame and then looks at the view. The scheduler's clock is
 * moved by hand, so hiding times can be checked to a hundredth of a second without waiting.
 */
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/RecordingOverlayViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {

using platform::sim::SimulatedDesktop;

namespace {

class DemoGestureOverlayTest : public testing::Test {
protected:
    // Rectangles are measured from the bottom left. The second screen stands to the right of the
    // first and is too narrow for a full badge; its visible frame starts at 40, so tests can tell
    // the visible bottom from the screen's own bottom at 0.
    DemoGestureOverlayTest() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        desktop.addScreen(SimulatedDesktop::ScreenSpec(Rect(1440, 0, 300, 600)).visible(Rect(1440, 40, 300, 560)));
    }

    // Sets the pipeline's overlay sample as a frame would.
    void sample(std::vector<OverlayContact> contacts, bool touching, double at) {
        // The lock is held until this function returns, so the three fields change together and
        // the overlay's next tick can take the lock again.
        auto state = pipeline.lock();
        state->overlaySample.contacts = std::move(contacts);
        state->overlaySample.isTouching = touching;
        state->overlaySample.updatedAt = at;
    }

    // The overlay is built from the desktop, the pipeline and the view, so it is declared last: it
    // is then constructed after them and destroyed before them.
    SimulatedDesktop desktop;
    GesturePipeline pipeline;
    RecordingDemoView view;
    DemoGestureOverlay overlay{{desktop.scheduler(), desktop.screens(), desktop.pointer(), pipeline, view}};
};

OverlayContact contact(float x, float y, bool accepted = true) { return {Touch{x, y, 1}, accepted}; }

} // namespace

TEST_F(DemoGestureOverlayTest, BothBadgesStandOneAboveTheOtherOnTheScreenUnderThePointer) {
    desktop.pointer().moveTo({500, 500});
    overlay.show("Mission Control");
    overlay.showBadge(DemoBadge{Gesture::swipe(3, Gesture::Direction::up)}, DemoGestureOverlay::demoBadgeHeight,
                      DemoGestureOverlay::demoBadgeBottomAboveFeedback);

    ASSERT_EQ(view.badgeFrames.size(), 2u);
    // 380 wide, centred on the whole frame; 54 and 108 points above the visible frame's bottom.
    EXPECT_EQ(view.badgeFrames[0], Rect(720 - 190, 54, 380, 44));
    // The lower badge ends at 54 + 44 = 98 and this one starts at 108, which leaves a gap of 10
    // points, so both can be read at once.
    EXPECT_EQ(view.badgeFrames[1], Rect(720 - 190, 108, 380, 86));
    EXPECT_EQ(view.badges[0], Badge(ActionBadge{"Mission Control"}));
}

// The width is the visible width less 32 points, here 300 - 32 = 268. The centre is 1440 + 150 =
// 1590.
TEST_F(DemoGestureOverlayTest, ANarrowScreenGivesANarrowerBadge) {
    desktop.pointer().moveTo({1500, 100});
    overlay.show("Copy");
    ASSERT_EQ(view.badgeFrames.size(), 1u);
    // Visible frame 300 wide: 268 points, centred on the whole frame, above the visible bottom.
    EXPECT_EQ(view.badgeFrames[0], Rect(1590 - 134, 40 + 54, 268, 44));
}

// 412 - 32 gives exactly the limit of 380, and 411 - 32 gives 379. The second check shrinks just
// the visible frame, which shows that the width is taken from there and not from the whole frame.
TEST_F(DemoGestureOverlayTest, BadgeWidthStopsAt380OnScreensOf412PointsOrMore) {
    platform::Screen screen{Rect(0, 0, 412, 400), Rect(0, 0, 412, 400), 1, ""};
    EXPECT_DOUBLE_EQ(DemoGestureOverlay::badgeFrame(screen, 44, 54).width(), 380);
    screen.visibleFrame = Rect(0, 0, 411, 400);
    EXPECT_DOUBLE_EQ(DemoGestureOverlay::badgeFrame(screen, 44, 54).width(), 379);
}

TEST_F(DemoGestureOverlayTest, APointerOffEveryScreenUsesTheMainScreenAndNoScreenShowsNothing) {
    desktop.pointer().moveTo({-50, -50});
    // Screens count from 0, so this is the narrow one. Its middle is 1590, where the first screen
    // would give 720.
    desktop.setMainScreen(1);
    overlay.show("Copy");
    ASSERT_EQ(view.badgeFrames.size(), 1u);
    EXPECT_EQ(view.badgeFrames[0].midX(), 1590);

    SimulatedDesktop bare;
    RecordingDemoView bareView;
    DemoGestureOverlay alone({bare.scheduler(), bare.screens(), bare.pointer(), pipeline, bareView});
    alone.show("Copy");
    EXPECT_TRUE(bareView.badges.empty());
    EXPECT_FALSE(alone.isBadgePending());
    // Without a screen no hiding timer is started either; one left running would later hide a
    // badge that was never shown.
    EXPECT_EQ(bare.scheduler().pendingCount(), 0u);
}

TEST_F(DemoGestureOverlayTest, EachBadgeRestartsTheHidingTime) {
    for (int i = 0; i < 3; ++i) {
        overlay.showBadge(DemoBadge{Gesture::tap(i + 1)}, 86, 54);
        desktop.scheduler().advance(1.0);
        EXPECT_TRUE(view.badgeVisible) << i;
    }
    EXPECT_EQ(view.badges.back(), Badge(DemoBadge{Gesture::tap(3)}));
    // The last badge has been up for 1.0 second here. The steps take it to 1.59 and then 1.61
    // seconds, so the hiding time lies between. Had the first badge's timer kept running, it would
    // have fired during the second round of the loop.
    desktop.scheduler().advance(0.59);
    EXPECT_TRUE(view.badgeVisible);
    desktop.scheduler().advance(0.02);
    EXPECT_FALSE(view.badgeVisible);
    EXPECT_EQ(view.badgeHides, 1);
    EXPECT_FALSE(overlay.isBadgePending());
}

TEST_F(DemoGestureOverlayTest, HidingWithoutAPendingBadgeDoesNothing) {
    overlay.hideBadge();
    EXPECT_EQ(view.badgeHides, 0);
    overlay.show("Copy");
    overlay.hideBadge();
    EXPECT_EQ(view.badgeHides, 1);
    // Hiding by hand also ends the timer; otherwise a second hide would be counted here.
    desktop.scheduler().advance(2);
    EXPECT_EQ(view.badgeHides, 1);
}

TEST_F(DemoGestureOverlayTest, FingerCountTexts) {
    EXPECT_EQ(DemoGestureOverlay::fingerCountText(1), "1 finger");
    EXPECT_EQ(DemoGestureOverlay::fingerCountText(3), "3 fingers");
}

// The touch is limited to 0 to 1 and then spread over the layer less its margins, not scaled to
// the full size and cut off. With a height of 900, 0.25 gives 35 + 0.25 × 830 = 242.5, where plain
// scaling would give 225.
TEST_F(DemoGestureOverlayTest, TrackerCentresKeep35PointsFromEveryEdge) {
    Size layer{1440, 900};
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{0, 0, 1}, layer), (Point{35, 35}));
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{1, 1, 1}, layer), (Point{1405, 865}));
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{-0.5f, 1.5f, 1}, layer), (Point{35, 865}));
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{0.5f, 0.5f, 1}, layer), (Point{720, 450}));
    // A layer smaller than 70 points puts every centre at 35 on that axis.
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{1, 0.25f, 1}, Size{60, 900}), (Point{35, 242.5}));
    // Limiting a value to a range gives no usable place for NaN, so coordinates that are not
    // finite yield no centre at all, whichever axis they are on.
    float nan = std::numeric_limits<float>::quiet_NaN();
    float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{nan, 0.5f, 1}, layer), std::nullopt);
    EXPECT_EQ(DemoGestureOverlay::trackerCentre(Touch{0.5f, inf, 1}, layer), std::nullopt);
}

TEST_F(DemoGestureOverlayTest, TheTrackerShowsAcceptedContactsOnTheScreenItAppearedOn) {
    desktop.pointer().moveTo({1500, 100});
    overlay.setTrackingEnabled(true);
    // No sample has been written yet, so several ticks pass with nothing to show. The screen is
    // chosen when the tracker appears, not when tracking is enabled.
    desktop.scheduler().advance(0.1);
    EXPECT_FALSE(view.trackerVisible);

    sample({contact(0.2f, 0.3f), contact(0.5f, 0.5f, false)}, true, 10);
    desktop.scheduler().advance(1.0 / 60);
    ASSERT_TRUE(view.trackerVisible);
    EXPECT_EQ(view.trackerFrames, (std::vector<Rect>{Rect(1440, 0, 300, 600)}));
    EXPECT_EQ(view.contacts, (std::vector<OverlayContact>{contact(0.2f, 0.3f)}));

    // The pointer moves to the other screen: the tracker stays where it appeared.
    desktop.pointer().moveTo({100, 100});
    sample({contact(0.25f, 0.3f)}, true, 10.1);
    desktop.scheduler().advance(1.0 / 60);
    EXPECT_EQ(view.trackerFrames.size(), 1u);
    EXPECT_EQ(view.contacts, (std::vector<OverlayContact>{contact(0.25f, 0.3f)}));
}

TEST_F(DemoGestureOverlayTest, TheTrackerRedrawsOnlyWhenTheSampleChanged) {
    overlay.setTrackingEnabled(true);
    sample({contact(0.2f, 0.3f)}, true, 10);
    desktop.scheduler().advance(1.0 / 60);
    int redraws = view.redraws;
    // A second covers many ticks, and none of them may redraw while the sample stays the same.
    desktop.scheduler().advance(1.0);
    EXPECT_EQ(view.redraws, redraws);
    sample({contact(0.3f, 0.3f)}, true, 10.5);
    desktop.scheduler().advance(1.0 / 60);
    EXPECT_EQ(view.redraws, redraws + 1);
}

TEST_F(DemoGestureOverlayTest, OnlyRejectedContactsOrLiftedFingersHideTheTracker) {
    overlay.setTrackingEnabled(true);
    sample({contact(0.2f, 0.3f)}, true, 10);
    desktop.scheduler().advance(1.0 / 60);
    ASSERT_TRUE(view.trackerVisible);

    sample({contact(0.2f, 0.3f, false), contact(0.6f, 0.3f, false)}, true, 10.2);
    desktop.scheduler().advance(1.0 / 60);
    EXPECT_FALSE(view.trackerVisible);
    EXPECT_TRUE(view.contacts.empty());

    sample({contact(0.2f, 0.3f)}, true, 10.3);
    desktop.scheduler().advance(1.0 / 60);
    EXPECT_TRUE(view.trackerVisible);
    // Not touching any more: the accepted contacts of the last frame are not drawn.
    sample({contact(0.2f, 0.3f)}, false, 10.4);
    desktop.scheduler().advance(1.0 / 60);
    EXPECT_FALSE(view.trackerVisible);
    // The tracker appeared twice, and each appearance sets its frame anew. Hiding it therefore
    // ends its tie to the screen it was on.
    EXPECT_EQ(view.trackerFrames.size(), 2u);
}

TEST_F(DemoGestureOverlayTest, WithoutAScreenTheTrackerTriesAgainOnTheNextTick) {
    SimulatedDesktop bare;
    RecordingDemoView bareView;
    DemoGestureOverlay alone({bare.scheduler(), bare.screens(), bare.pointer(), pipeline, bareView});
    alone.setTrackingEnabled(true);
    sample({contact(0.2f, 0.3f)}, true, 10);
    bare.scheduler().advance(1.0 / 60);
    EXPECT_FALSE(bareView.trackerVisible);
    EXPECT_FALSE(alone.isTrackerShown());

    bare.addScreen(Rect(0, 0, 800, 600));
    // The sample is the same as on the failed tick. That tick must not count it as drawn, or the
    // rule against redrawing an unchanged sample would keep the tracker hidden.
    bare.scheduler().advance(1.0 / 60);
    EXPECT_TRUE(bareView.trackerVisible);
}

TEST_F(DemoGestureOverlayTest, DisablingTrackingHidesTheTrackerAndStopsTheTimer) {
    overlay.setTrackingEnabled(true);
    overlay.setTrackingEnabled(true);
    // Enabling twice must leave one timer; a second one would go on ticking after tracking is
    // disabled.
    EXPECT_EQ(desktop.scheduler().pendingCount(), 1u);
    sample({contact(0.2f, 0.3f)}, true, 10);
    desktop.scheduler().advance(1.0 / 60);
    ASSERT_TRUE(view.trackerVisible);

    overlay.setTrackingEnabled(false);
    EXPECT_FALSE(view.trackerVisible);
    EXPECT_FALSE(overlay.isTrackingEnabled());
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

TEST_F(DemoGestureOverlayTest, TimersDoNothingOnceTheOverlayIsGone) {
    // This view outlives the overlay, so a late timer call would be recorded here. The zero hides
    // also show that destroying the overlay does not itself hide the badge.
    RecordingDemoView other;
    {
        DemoGestureOverlay brief({desktop.scheduler(), desktop.screens(), desktop.pointer(), pipeline, other});
        brief.show("Copy");
        brief.setTrackingEnabled(true);
    }
    sample({contact(0.2f, 0.3f)}, true, 10);
    desktop.scheduler().advance(2);
    EXPECT_EQ(other.badgeHides, 0);
    EXPECT_FALSE(other.trackerVisible);
}

} // namespace corvane
