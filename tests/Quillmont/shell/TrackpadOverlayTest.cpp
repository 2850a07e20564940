/*
 * Drives TrackpadOverlay on a simulated desktop with a view that records its calls, then checks
 * TrackpadOverlayCard on its own. Showing the overlay picks a saved or default origin, places the
 * panel and draws a first card; from then on the scheduler redraws from the pipeline's sample
 * until the overlay is hidden. Moves reported by the view go the other way, into the preferences,
 * where the next showing finds them. The card tests pass the time in as an argument, so they need
 * neither desktop nor scheduler.
 */
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/shell/TrackpadOverlay.h"
#include "support/RecordingOverlayViews.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {

using platform::PreferenceList;
using platform::PreferenceValue;

namespace {

class TrackpadOverlayTest : public StoreFixture {
protected:
    // Members are initialised before this body runs, so the overlay already exists when the
    // screens are added and can't rely on screens read at construction. The second screen adjoins
    // the first and spans x from 1440 to 2440.
    TrackpadOverlayTest() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        desktop.addScreen(Rect(1440, 0, 1000, 700));
    }

    // Declared before the overlay, which is given the view: members are destroyed in reverse
    // order, so the view outlives it.
    RecordingTrackpadView view;
    std::unique_ptr<Store> shared = launch();
    TrackpadOverlay overlay{{desktop.scheduler(), desktop.screens(), desktop.preferences(), pipeline, view}};
};

TrackpadOverlaySample touching(std::vector<OverlayContact> contacts, double at) {
    TrackpadOverlaySample sample;
    sample.contacts = std::move(contacts);
    sample.isTouching = true;
    sample.updatedAt = at;
    return sample;
}

} // namespace

TEST_F(TrackpadOverlayTest, FirstShowSitsTwentyPointsInFromTheMainScreensLowerRightCorner) {
    overlay.setVisible(true, *shared);
    ASSERT_EQ(view.shows.size(), 1u);
    // Visible frame 1440 × 875 from (0, 0): the card's bottom-right corner at (1420, 20).
    EXPECT_EQ(view.shows[0], Rect(1440 - 270 - 20, 20, 270, 214));
    EXPECT_TRUE(view.ignoresMouse);
    // The first card is drawn by the call itself, before the scheduler has advanced.
    EXPECT_EQ(view.cards.size(), 1u);
}

TEST_F(TrackpadOverlayTest, ShowingWhileShownKeepsThePanelWhereItIs) {
    overlay.setVisible(true, *shared);
    // Stands for a drag by the user. A second show would be recorded in view.shows and could put
    // the panel somewhere else.
    view.onMove({100, 200});
    overlay.setVisible(true, *shared);
    EXPECT_EQ(view.shows.size(), 1u);
}

TEST_F(TrackpadOverlayTest, ADraggedCardComesBackWhereItWasLeft) {
    overlay.setVisible(true, *shared);
    view.onMove({100.5, 200});
    // The position is stored on the move itself, not on hiding, as a list of x and y with
    // fractions kept.
    EXPECT_EQ(stored(settings::trackpadOverlayPosition.key), PreferenceValue(PreferenceList{100.5, 200.0}));

    overlay.setVisible(false, *shared);
    EXPECT_FALSE(view.visible);
    overlay.setVisible(true, *shared);
    ASSERT_EQ(view.shows.size(), 2u);
    EXPECT_EQ(view.shows[1], Rect(100.5, 200, 270, 214));
}

TEST_F(TrackpadOverlayTest, APartlyOffScreenPositionIsPulledInsideTheVisibleFrame) {
    // Overlaps the second screen's right edge and bottom.
    store(settings::trackpadOverlayPosition.key, PreferenceList{2300.0, -50.0});
    // 2300 + 270 passes the right edge at 2440, so x becomes 2170, and y rises from -50 to 0.
    EXPECT_EQ(overlay.savedOrigin(TrackpadOverlay::size), (Point{2440 - 270, 0}));
    // Overlaps the main screen's visible frame only at its top (its menu bar is left out).
    store(settings::trackpadOverlayPosition.key, PreferenceList{100.0, 800.0});
    // 800 + 214 = 1014 is above the visible top at 875, so y drops to 661 while x stays at 100.
    EXPECT_EQ(overlay.savedOrigin(TrackpadOverlay::size), (Point{100, 875 - 214}));
    // A card larger than the frame keeps to its left and bottom edges.
    EXPECT_EQ(overlay.savedOrigin(Size{2000, 1000}), (Point{0, 0}));
}

TEST_F(TrackpadOverlayTest, MalformedOrOffScreenPositionsFallBackToTheCorner) {
    double infinity = std::numeric_limits<double>::infinity();
    // The rows cover a wrong count, a string among the numbers, a value that is not finite, a
    // value that is no list, and positions without overlap with a screen.
    const std::vector<PreferenceValue> bad = {
        PreferenceList{100.0},
        PreferenceList{100.0, 200.0, 300.0},
        PreferenceList{100.0, "200"},
        PreferenceList{infinity, 200.0},
        PreferenceValue("100,200"),
        PreferenceList{5000.0, 5000.0},
        // Touching the screen's edge is no overlap.
        PreferenceList{2440.0, 100.0},
    };
    for (const auto& value : bad) {
        store(settings::trackpadOverlayPosition.key, value);
        EXPECT_EQ(overlay.savedOrigin(TrackpadOverlay::size), std::nullopt) << value.toJson().dump();
    }
    // The last bad value is still stored, so this also shows that setVisible falls back to the
    // corner, x = 1440 - 270 - 20 = 1150.
    overlay.setVisible(true, *shared);
    EXPECT_EQ(view.shows.back().origin, (Point{1150, 20}));
    // Integers are numbers too.
    store(settings::trackpadOverlayPosition.key, PreferenceList{10, 20});
    EXPECT_EQ(overlay.savedOrigin(TrackpadOverlay::size), (Point{10, 20}));
}

TEST_F(TrackpadOverlayTest, WithoutAMainScreenNothingShowsUntilOneExists) {
    // A desktop of its own, because the fixture's constructor has already added screens to the
    // shared one.
    platform::sim::SimulatedDesktop bare;
    RecordingTrackpadView bareView;
    TrackpadOverlay alone({bare.scheduler(), bare.screens(), bare.preferences(), pipeline, bareView});
    alone.setVisible(true, *shared);
    EXPECT_FALSE(alone.isShown());
    bare.addScreen(Rect(0, 0, 800, 600));
    // The failed attempt must not count as shown, or this call would be taken for a repeat and do
    // nothing.
    alone.setVisible(true, *shared);
    EXPECT_TRUE(alone.isShown());
}

TEST_F(TrackpadOverlayTest, RedrawsAtMostThirtyTimesASecondAndOnlyWhatChanged) {
    overlay.setVisible(true, *shared);
    // The temporary from lock() lives until the end of this statement, so it is gone before the
    // scheduler runs the redraw that reads the sample.
    pipeline.lock()->overlaySample = touching({{Touch{0.5f, 0.5f, 1}, true}}, 0);
    desktop.scheduler().advance(1.0 / 30);
    ASSERT_EQ(view.cards.size(), 2u);
    EXPECT_EQ(view.cards.back().status, "1 / 1 accepted");
    // The same card again is not drawn again; the contact vanishes 0.75 s after its update.
    desktop.scheduler().advance(0.5);
    EXPECT_EQ(view.cards.size(), 2u);
    // By now 0.033 + 0.5 + 0.3 = 0.83 s have passed, beyond the 0.75 s limit; at the check before
    // it was 0.53 s. The emptied card differs from the last one and is drawn.
    desktop.scheduler().advance(0.3);
    EXPECT_EQ(view.cards.size(), 3u);
    EXPECT_EQ(view.cards.back().status, "Ready");

    overlay.setVisible(false, *shared);
    desktop.scheduler().advance(1);
    EXPECT_EQ(view.cards.size(), 3u);
    // Hiding must also cancel the repeating redraw, not merely skip its drawing.
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

TEST_F(TrackpadOverlayTest, MouseHandlingReachesOnlyAShownPanel) {
    overlay.setIgnoresMouseEvents(false);
    EXPECT_TRUE(view.ignoresMouse);
    overlay.setVisible(true, *shared);
    overlay.setIgnoresMouseEvents(false);
    EXPECT_FALSE(view.ignoresMouse);
}

TEST(TrackpadOverlayCardTest, HeaderFollowsTheMoveSettingAndCountsAcceptedContacts) {
    auto sample = touching({{Touch{0.1f, 0.1f, 1}, true}, {Touch{0.9f, 0.1f, 1}, false}}, 10);
    // 0.1 s after the sample's time, so both contacts are still fresh. The rejected one keeps its
    // dot and counts in the total, giving "1 / 2".
    auto card = TrackpadOverlayCard::make(sample, 10.1, false, std::nullopt);
    EXPECT_EQ(card.title, "Trackpad");
    EXPECT_EQ(card.symbol, "trackpad");
    EXPECT_EQ(card.status, "1 / 2 accepted");
    EXPECT_EQ(card.dots, (std::vector<TrackpadOverlayCard::Dot>{{0.1f, 0.1f, true}, {0.9f, 0.1f, false}}));

    card = TrackpadOverlayCard::make(sample, 10.1, true, std::nullopt);
    EXPECT_EQ(card.title, "Press and drag");
    EXPECT_EQ(card.symbol, "arrow.up.and.down.and.arrow.left.and.right");
    EXPECT_EQ(TrackpadOverlayCard::make(TrackpadOverlaySample{}, 10, false, std::nullopt).status, "Ready");
}

TEST(TrackpadOverlayCardTest, ContactsAndTheQuadrantVanishAfterTheirLingerTimes) {
    auto sample = touching({{Touch{0.5f, 0.5f, 1}, true}}, 0);
    sample.quadrant = Gesture::Quadrant::upperRight;
    struct Case {
        bool touching;
        double now;
        bool visible;
    };
    // The sample's time is 0, so now equals its age. The limits are 0.75 s while touching and 0.2
    // s after lifting, and at exactly the limit the contact is already gone.
    for (const auto& c :
         std::vector<Case>{{true, 0.74, true}, {true, 0.75, false}, {false, 0.19, true}, {false, 0.2, false}}) {
        sample.isTouching = c.touching;
        auto card = TrackpadOverlayCard::make(sample, c.now, false, std::nullopt);
        EXPECT_EQ(card.dots.size(), c.visible ? 1u : 0u) << c.now;
        EXPECT_EQ(card.activeQuadrant.has_value(), c.visible) << c.now;
        // Opacity depends on touching alone, even when no dot is left to draw.
        EXPECT_EQ(card.dotOpacity, c.touching ? 1.0 : 0.5);
    }
}

TEST(TrackpadOverlayCardTest, FooterShowsAFreshForceClickStageElseTheLastGesture) {
    TrackpadOverlaySample sample;
    sample.pressureStage = 2;
    sample.pressureTarget = Gesture::forceTouch(Gesture::TapRegion::topLeft);
    sample.pressureUpdatedAt = 5;
    // At 0.9 s old the pressure stage still takes precedence over the last gesture; at 1.0 s,
    // further down, it has given way and the help text is gone too.
    auto card = TrackpadOverlayCard::make(sample, 5.9, false, "3-swipe-left");
    EXPECT_EQ(card.footer, "Stage 2 · " + Gesture::forceTouch(Gesture::TapRegion::topLeft).title());
    EXPECT_EQ(card.footerHelp, "Stage 1 is a normal click. Stage 2 is Force Click.");

    sample.pressureTarget.reset();
    EXPECT_EQ(TrackpadOverlayCard::make(sample, 5.9, false, std::nullopt).footer, "Stage 2 · No target");

    card = TrackpadOverlayCard::make(sample, 6.0, false, "3-swipe-left");
    EXPECT_EQ(card.footer, "3-Finger Swipe Left");
    EXPECT_EQ(card.footerHelp, std::nullopt);
    EXPECT_EQ(TrackpadOverlayCard::make(sample, 6.0, false, "finger-snap-1").footer, "finger-snap-1");
    EXPECT_EQ(TrackpadOverlayCard::make(sample, 6.0, false, std::nullopt).footer, "No gesture yet");
}

TEST(TrackpadOverlayCardTest, DotsKeepTenPointsFromTheSurfaceEdgesWithTheNearEdgeAtTheBottom) {
    Size surface{244, 130};
    // The 10-point margin leaves 224 by 110 points for the unit range. Touch y grows away from the
    // near edge while surface y grows downwards, so 0 maps to 130 - 10 = 120.
    EXPECT_EQ(TrackpadOverlayCard::dotCentre({0, 0, true}, surface), (Point{10, 120}));
    EXPECT_EQ(TrackpadOverlayCard::dotCentre({1, 1, true}, surface), (Point{234, 10}));
    // NaN compares false with both bounds, so a plain clamp could let it through; it has to end at
    // 0. Infinities and 1.5 go to the nearer end of 0 to 1.
    float nan = std::numeric_limits<float>::quiet_NaN();
    float infinity = std::numeric_limits<float>::infinity();
    auto card = TrackpadOverlayCard::make(touching({{Touch{nan, -infinity, 1}, true}, {Touch{1.5f, infinity, 1}, true}},
                                                   0),
                                          0, false, std::nullopt);
    EXPECT_EQ(card.dots, (std::vector<TrackpadOverlayCard::Dot>{{0, 0, true}, {1, 1, true}}));
}

} // namespace corvane
