/*
 * Checks which contacts the recognizer accepts and which gesture, if any, a touch of one to ten
 * fingers produces. Tests set options, drive touches through the script and read the collected
 * events, each marked by whether it came at the lift or while fingers were down. Most option sets
 * are lists of names that let a gesture through, and naming one gesture can also delay or replace
 * another: a double tap holds back the single tap, a flick holds back the swipe. Held taps come
 * out later through flushSingleTap, and previews and force touch are asked for between frames.
 * State lasts from touch to touch, so the order of touches and the pauses between them are part of
 * each case.
 */
#include "ZadizezIved/Recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/FrameScript.h"
#include "support/GesturePrinting.h"

namespace corvane {

namespace {

using Names = std::vector<std::string>;
using R = Gesture::TapRegion;

class RecognizerTest : public ::testing::Test {
protected:
    Recognizer recognizer;
    // Holds the address of the recognizer above, so it has to be declared after it.
    FrameScript script{&recognizer};

    // The one gesture the script produced, and whether it came while fingers were down.
    void expectOne(const std::string& name, bool onLift) {
        // A failed ASSERT leaves this helper alone and the test goes on, but it does keep
        // events[0] from being read when nothing fired. The names cover all touches since the list
        // was last cleared, so a test clears events before it checks a second gesture.
        ASSERT_EQ(script.names(), Names{name});
        EXPECT_EQ(script.events[0].onLift, onLift) << name;
    }
};

// ---- Contacts ----

TEST_F(RecognizerTest, ContactFilterRefusesPalmsAndRestingFingers) {
    // The palm limit of 2.2 is itself still accepted, and so is the edge limit of 0.05 below.
    EXPECT_TRUE(recognizer.acceptsContact({0.5f, 0.5f, 2.2f}));
    EXPECT_FALSE(recognizer.acceptsContact({0.5f, 0.5f, 2.21f}));
    EXPECT_FALSE(recognizer.acceptsContact({0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_TRUE(recognizer.acceptsContact({0.5f, 0.05f, 1}));
    EXPECT_FALSE(recognizer.acceptsContact({0.5f, 0.049f, 1}));
    // Turning palm detection off lifts the size limit but not the refusal of fingers resting at
    // the near edge.
    recognizer.options.palmDetection = false;
    EXPECT_TRUE(recognizer.acceptsContact({0.5f, 0.5f, 9}));
    EXPECT_FALSE(recognizer.acceptsContact({0.5f, 0.049f, 1}));
}

TEST_F(RecognizerTest, ContactsAtPositionsThatAreNotFiniteAreRefused) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (Touch touch : {Touch{nan, 0.5f, 1}, Touch{0.5f, nan, 1}, Touch{infinity, 0.5f, 1}, Touch{0.5f, infinity, 1},
                        Touch{-infinity, 0.5f, 1}}) {
        EXPECT_FALSE(recognizer.acceptsContact(touch)) << touch.x << ", " << touch.y;
    }
    // Three resting fingers and a fourth contact without a position: no travel, no gesture.
    for (int i = 0; i < 10; ++i) {
        // Odd frames get NaN and even frames alternate between the two infinities: minus at 0, 4
        // and 8, plus at 2 and 6. A contact that changes this way would wreck a centroid it was
        // counted in.
        float x = i % 2 ? nan : (i % 4 ? infinity : -infinity);
        std::vector<Touch> frame{{0.4f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.6f, 0.5f, 1}, {x, 0.5f, 1}};
        EXPECT_FALSE(recognizer.feed(frame, 0.01 * i));
        // The count stays at three, so the fourth contact neither adds a finger nor starts a new
        // anchor.
        EXPECT_EQ(recognizer.acceptedContactCount(), 3);
    }
}

// A contact with any value that is not a finite number is left out of the frame: the gestures
// are those of the frames without it, whatever it holds and wherever it stands.
TEST_F(RecognizerTest, ContactsWithAnyValueThatIsNotFiniteAreLeftOutOfTheFrame) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Built without a recognizer, this script just records its frames, which are then played to
    // two recognizers with the same times.
    FrameScript recorded;
    recorded.down(3, 0.5f, 0.5f).move(-0.13f, 0, 10).lift();
    recorded.down(1, 0.5f, 0.5f).lift();
    for (bool palmDetection : {true, false}) {
        for (Touch junk : {Touch{nan, 0.5f, 1}, Touch{0.5f, 0.5f, infinity}, Touch{0.5f, 0.5f, nan},
                           Touch{0.5f, 0.5f, -infinity}, Touch{infinity, -infinity, nan}}) {
            SCOPED_TRACE(testing::Message() << "palm detection " << palmDetection << ", contact " << junk.x << ", "
                                            << junk.y << ", " << junk.size);
            Recognizer plain;
            Recognizer withJunk;
            for (Recognizer* r : {&plain, &withJunk}) {
                // Both settings are needed because with palm detection off the size limit no
                // longer stands in the way of an infinite size.
                r->options.palmDetection = palmDetection;
                r->options.oneFingerActions = {"1-tap"};
            }
            Names plainNames;
            Names junkNames;
            for (std::size_t i = 0; i < recorded.frames.size(); ++i) {
                const auto& frame = recorded.frames[i];
                std::vector<Touch> touches = frame.touches;
                // The position moves on with the frame number: with three contacts it runs through
                // 0, 1, 2 and 3, so the extra contact stands first, between the others and last.
                // In an empty frame it is the sole contact, and the frame must still count as a
                // lift.
                touches.insert(touches.begin() + static_cast<std::ptrdiff_t>(i % (touches.size() + 1)), junk);
                if (auto gesture = plain.feed(frame.touches, frame.time)) plainNames.push_back(gesture->name());
                if (auto gesture = withJunk.feed(touches, frame.time)) junkNames.push_back(gesture->name());
                EXPECT_EQ(withJunk.acceptedContactCount(), plain.acceptedContactCount()) << "frame " << i;
            }
            for (Recognizer* r : {&plain, &withJunk}) {
                // A lone 1-tap is not held back, so this would catch a tap that one of the two
                // wrongly kept. One second is well past the 0.28 s for which a tap is held.
                if (auto tap = r->flushSingleTap(recorded.now + 1))
                    (r == &plain ? plainNames : junkNames).push_back(tap->name());
            }
            // Checking the expected names first makes sure that the comparison below is not
            // between two empty lists.
            EXPECT_EQ(plainNames, (Names{"3-swipe-left", "1-tap"}));
            EXPECT_EQ(junkNames, plainNames);
        }
    }
}

// The resting-edge exception lets a lone contact below the edge through; it must not let one
// through whose position is not a number, whatever cell that position seems to fall in.
TEST_F(RecognizerTest, ALoneContactOnTheEdgeThatIsNotFiniteIsRefused) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (Touch touch : {Touch{0.1f, -infinity, 1}, Touch{infinity, -infinity, 1}, Touch{nan, 0.02f, 1},
                        Touch{-infinity, 0.02f, 1}, Touch{infinity, 0.02f, 1}}) {
        Recognizer r;
        FrameScript s(&r);
        // All three bottom cells are assigned, so a contact would be let through in whichever
        // column its x was thought to lie. The double tap adds the case where a tap is held
        // instead of fired.
        r.options.oneFingerActions = {"1-region-tap-bottom-left", "1-region-tap-bottom-middle",
                                      "1-region-tap-bottom-right", "1-double-tap-bottom-left"};
        for (int i = 0; i < 3; ++i) s.frame({touch});
        EXPECT_EQ(r.acceptedContactCount(), 0) << touch.x << ", " << touch.y;
        s.lift();
        EXPECT_TRUE(s.events.empty()) << touch.x << ", " << touch.y;
        // A tap wrongly accepted in the left cell would be held for its double tap and leave no
        // event, so the held tap is asked for as well.
        EXPECT_FALSE(r.flushSingleTap(s.now + 1)) << touch.x << ", " << touch.y;
    }
}

TEST_F(RecognizerTest, PalmBlocksUntilEveryContactLifts) {
    script.frame({{0.5f, 0.5f, 2.3f}});
    EXPECT_EQ(recognizer.acceptedContactCount(), 0);
    // These two contacts are ordinary, but the palm of the frame before still blocks the touch.
    script.frame({{0.4f, 0.5f, 1}, {0.5f, 0.5f, 1}});
    EXPECT_EQ(recognizer.acceptedContactCount(), 0);
    // The answer depends on the state of the touch as well as on the contact: the same position
    // and size would be accepted in a new touch.
    EXPECT_FALSE(recognizer.acceptsContact({0.4f, 0.5f, 1}));
    script.down(3, 0.5f, 0.5f).move(-0.2f, 0); // still blocked: no frame without contacts yet
    // The empty frame at the lift ends the block, so the same swipe works in the next touch.
    script.lift();
    EXPECT_TRUE(script.events.empty());
    script.down(3, 0.5f, 0.5f).move(-0.2f, 0);
    expectOne("3-swipe-left", false);
}

TEST_F(RecognizerTest, PalmDetectionOffAcceptsLargeContacts) {
    recognizer.options.palmDetection = false;
    // Well above the limit of 2.2, so each of the three contacts would count as a palm by default.
    script.contactSize = 5;
    script.down(3, 0.5f, 0.5f).move(0, 0.2f);
    expectOne("3-swipe-up", false);
}

TEST_F(RecognizerTest, RestingFingerCountsOnlyForAnAssignedBottomRowTap) {
    recognizer.options.oneFingerActions = {"1-tap"};
    // y = 0.02 is below the edge limit of 0.05. A plain tap assigned for the whole pad does not
    // make an exception for it.
    script.tap(0.1f, 0.02f);
    EXPECT_TRUE(script.events.empty());

    for (const char* assigned : {"1-region-tap-bottom-left", "1-double-tap-bottom-left"}) {
        Recognizer r;
        FrameScript s(&r);
        // In the first round the two names are the same, so the region tap stands alone. In the
        // second the double tap is added to it.
        r.options.oneFingerActions = {"1-region-tap-bottom-left", assigned};
        s.down(1, 0.1f, 0.02f);
        EXPECT_EQ(r.acceptedContactCount(), 1) << assigned;
        s.hold(0.04).lift();
        // Alone, the region tap fires at the lift. With a double tap assigned it is held, so it
        // has to be flushed after its deadline.
        const auto tap = s.events.empty() ? r.flushSingleTap(s.now + 1) : s.events[0].gesture;
        EXPECT_EQ(tap, Gesture::regionTap(R::bottomLeft)) << assigned;
    }
}

// ---- The gate of the option sets ----

TEST_F(RecognizerTest, ThreeFingerGesturesFireWithoutAnyOptionSet) {
    // The travel of 0.13 is just over the default swipe distance of 0.12, so the swipe fires while
    // the fingers are still down.
    script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 10).lift();
    expectOne("3-swipe-left", false);
}

TEST_F(RecognizerTest, TwoFingerSwipeNeedsItsName) {
    // The same movement is made twice, and the name alone makes the difference.
    script.down(2, 0.5f, 0.5f).move(-0.2f, 0).lift();
    EXPECT_TRUE(script.events.empty());

    recognizer.options.twoFingerActions = {"2-swipe-left"};
    script.down(2, 0.5f, 0.5f).move(-0.2f, 0).lift();
    expectOne("2-swipe-left", false);
}

TEST_F(RecognizerTest, OneFingerNeverSwipes) {
    // Neither the name in the set nor a minimum of one finger makes a one-finger swipe possible,
    // and the travel of 0.3 rules out the tap.
    recognizer.options.oneFingerActions = {"1-swipe-left", "1-tap"};
    recognizer.options.minFingers = 1;
    script.down(1, 0.5f, 0.5f).move(-0.3f, 0).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, RaisedMinimumRefusesQuadrantDragsAndThreeFingerSwipes) {
    recognizer.options.minFingers = 4;
    // Naming the quadrant drag does not override the minimum, as naming a two-finger gesture does.
    recognizer.options.quadrantActions = {"3-quadrant-drag-upper-right"};
    script.down(3, 0.4f, 0.4f).move(0.2f, 0.2f).lift();
    script.down(3, 0.5f, 0.5f).move(0.2f, 0).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, OneFingerTapIsJudgedByOneFingerActionsEvenWithMinimumOne) {
    // The minimum opens the gate for two fingers and more, but a single finger still needs its
    // action named.
    recognizer.options.minFingers = 1;
    script.tap(0.5f, 0.5f);
    EXPECT_TRUE(script.events.empty());
    recognizer.options.oneFingerActions = {"1-tap"};
    script.tap(0.5f, 0.5f);
    expectOne("1-tap", true);
}

// ---- Finger counts ----

TEST_F(RecognizerTest, AddedFingerReanchorsAndNeverFiresOnItsFirstFrame) {
    // A travel of 0.1 stays below the swipe distance of 0.12, so the touch has not fired when the
    // fourth finger lands.
    script.down(3, 0.5f, 0.5f).move(-0.1f, 0, 5);
    script.addFinger(0.3f, 0.3f); // centroid jumps far, yet this frame only anchors
    EXPECT_EQ(script.latest, std::nullopt);
    EXPECT_TRUE(script.events.empty());
    // The travel counts from the new anchor and the gesture takes the new finger count; the
    // earlier 0.1 with three fingers is not added.
    script.move(-0.2f, 0).lift();
    expectOne("4-swipe-left", false);
}

TEST_F(RecognizerTest, FewerFingersThanThePeakNeverFire) {
    // Three fingers moving 0.3 would be a swipe in a touch of their own. Here the peak is four, so
    // what remains after the first lift is treated as the touch ending.
    script.down(4, 0.5f, 0.5f).liftFinger().move(-0.3f, 0).hold(0.3).lift();
    EXPECT_TRUE(script.events.empty());
}

// ---- Taps ----

TEST_F(RecognizerTest, MoreContactsThanAHandHasFingersMakeNoGesture) {
    // Ten fingers laid down and lifted: no "10-tap".
    script.tap(0.5f, 0.5f, 10);
    // Six swiping left, quickly and slowly.
    recognizer.options.flickActions = {"3-flick-left"};
    // The flick set is filled so that neither the flick path nor the swipe path may let six
    // fingers through.
    script.down(6, 0.5f, 0.5f, 0.2f).move(-0.3f, 0, 5).lift();
    script.down(6, 0.5f, 0.5f, 0.2f).move(-0.3f, 0, 40).lift();
    // Three fingers on their way to a swipe, then a fourth, fifth and sixth land and all lift
    // while the three would still be a tap.
    script.down(3, 0.5f, 0.5f)
        .frame(
            {{0.45f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.55f, 0.5f, 1}, {0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.5f, 0.3f, 1}});
    script.lift();
    EXPECT_EQ(script.names(), Names{});
    // Five fingers are a hand.
    script.tap(0.5f, 0.5f, 5);
    EXPECT_EQ(script.names(), Names{"5-tap"});
}

TEST_F(RecognizerTest, TapWithoutDoubleTapFiresAtLift) {
    // No double tap could follow, so there is nothing to wait for and no deadline is set.
    recognizer.options.oneFingerActions = {"1-tap"};
    script.tap(0.5f, 0.5f);
    expectOne("1-tap", true);
    EXPECT_EQ(recognizer.pendingSingleTapDeadline(), std::nullopt);
}

TEST_F(RecognizerTest, RegionTapWinsOverPlainTapInItsCell) {
    recognizer.options.oneFingerActions = {"1-tap", "1-region-tap-top-right"};
    // (0.5, 0.9) lies in the top middle cell, which has no region tap assigned, so the plain tap
    // takes it.
    script.tap(0.9f, 0.9f).tap(0.5f, 0.9f);
    EXPECT_EQ(script.names(), (Names{"1-region-tap-top-right", "1-tap"}));
}

TEST_F(RecognizerTest, DoubleTapHoldsTheFirstTapAndNeverReportsIt) {
    recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    script.tap(0.5f, 0.5f);
    const double firstLift = script.now;
    EXPECT_TRUE(script.events.empty());
    ASSERT_TRUE(recognizer.pendingSingleTapDeadline());
    // The window counts from the lift of the first tap, not from its landing.
    EXPECT_DOUBLE_EQ(*recognizer.pendingSingleTapDeadline(), firstLift + 0.28);
    EXPECT_EQ(recognizer.flushSingleTap(firstLift + 0.27), std::nullopt); // not due yet

    // The second tap lands 0.15 s after the first lift and leaves at 0.2 s, inside the window of
    // 0.28 s. It lies about 0.05 from the first, which is close enough to belong to it.
    script.until(firstLift + 0.15).tap(0.55f, 0.52f);
    EXPECT_DOUBLE_EQ(script.now, firstLift + 0.2);
    expectOne("1-double-tap", true);
    EXPECT_EQ(recognizer.pendingSingleTapDeadline(), std::nullopt);
}

TEST_F(RecognizerTest, DistantSecondTapReleasesTheFirstAndIsHeldInTurn) {
    recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    script.tap(0.4f, 0.5f);
    const double firstLift = script.now;
    // The second tap is in time but 0.3 away, so the two are separate taps. Its lift gives out the
    // first one and starts a new window for itself.
    script.until(firstLift + 0.15).tap(0.7f, 0.5f);
    expectOne("1-tap", true);
    const double deadline = script.now + 0.28;
    EXPECT_DOUBLE_EQ(*recognizer.pendingSingleTapDeadline(), deadline);
    // A tap is due at the deadline itself, not just after it. Delivering it clears it, so the
    // second call gets nothing.
    EXPECT_EQ(recognizer.flushSingleTap(deadline), Gesture::tap(1));
    EXPECT_EQ(recognizer.flushSingleTap(deadline), std::nullopt);
}

TEST_F(RecognizerTest, TapAfterTheWindowDoesNotCompleteADoubleTap) {
    recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    script.tap(0.5f, 0.5f);
    // Even if nobody flushed the first tap it is not lost: the lift of the second, late tap gives
    // it out, and the second is then held.
    script.wait(0.3).tap(0.5f, 0.5f); // the application would have flushed the first by now
    expectOne("1-tap", true);
    EXPECT_TRUE(recognizer.pendingSingleTapDeadline());
}

TEST_F(RecognizerTest, RegionDoubleTapNeedsBothTapsInTheSameCell) {
    recognizer.options.oneFingerActions = {"1-region-tap-top-left", "1-double-tap-top-left"};
    // The taps are about 0.14 apart but in the same cell, and the cell is what counts here.
    script.tap(0.1f, 0.9f).wait(0.1).tap(0.2f, 0.8f);
    expectOne("1-double-tap-top-left", true);

    // A tap in a cell without any tap assigned is nothing and leaves the held tap alone.
    script.events.clear();
    // (0.1, 0.5) is in the left column but in the middle row, where nothing is assigned. The tap
    // in the top left cell stays held and can still be flushed.
    script.wait(1).tap(0.1f, 0.9f).wait(0.1).tap(0.1f, 0.5f);
    EXPECT_TRUE(script.events.empty());
    EXPECT_EQ(recognizer.flushSingleTap(script.now + 1), Gesture::regionTap(R::topLeft));
}

TEST_F(RecognizerTest, RegionDoubleTapInAnotherAssignedCellReleasesTheFirstTap) {
    recognizer.options.oneFingerActions = {"1-region-tap-top-left", "1-double-tap-top-left", "1-region-tap-top-middle",
                                           "1-double-tap-top-middle"};
    // Both cells could complete a double tap of their own; only a second tap in the first tap's
    // cell does.
    script.tap(0.2f, 0.9f).wait(0.1).tap(0.3f, 0.9f);
    expectOne("1-region-tap-top-left", true);
    EXPECT_EQ(recognizer.flushSingleTap(script.now + 1), Gesture::regionTap(R::topMiddle));
}

TEST_F(RecognizerTest, CancelledSingleTapIsNeverDelivered) {
    recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    script.tap(0.5f, 0.5f);
    recognizer.cancelPendingSingleTap();
    EXPECT_EQ(recognizer.pendingSingleTapDeadline(), std::nullopt);
    // The time is past the old deadline, so the empty result comes from the cancellation and not
    // from asking too early.
    EXPECT_EQ(recognizer.flushSingleTap(script.now + 1), std::nullopt);
}

TEST_F(RecognizerTest, TooLongOrMovingTouchIsNoTap) {
    recognizer.options.oneFingerActions = {"1-tap"};
    // One step past each limit: 0.26 s against 0.25 s here, then a travel of 0.031 against 0.03.
    // The last touch, at 0.029, shows that the limit itself is not set too low.
    script.tap(0.5f, 0.5f, 1, 0.26);
    script.down(1, 0.5f, 0.5f).move(0.031f, 0, 3).lift();
    EXPECT_TRUE(script.events.empty());
    script.down(1, 0.5f, 0.5f).move(0.029f, 0, 3).lift();
    expectOne("1-tap", true);
}

TEST_F(RecognizerTest, TwoAndThreeFingerTaps) {
    recognizer.options.twoFingerActions = {"2-region-tap-center", "2-region-tap-top-left", "2-tap"};
    // The third tap is in a cell without a name and falls back to the plain two-finger tap. The
    // three-finger tap needs no name at all.
    script.tap(0.5f, 0.5f, 2).tap(0.1f, 0.9f, 2).tap(0.5f, 0.1f, 2).tap(0.5f, 0.5f, 3);
    EXPECT_EQ(script.names(), (Names{"2-region-tap-center", "2-region-tap-top-left", "2-tap", "3-tap"}));
}

// ---- Holds ----

TEST_F(RecognizerTest, HoldPrefersItsRegionAndFiresOnce) {
    recognizer.options.oneFingerActions = {"1-hold", "1-hold-top-left"};
    // The hold is due between 0.95 s and 1.05 s. The further second after it adds no second event.
    script.down(1, 0.1f, 0.9f).hold(0.95);
    EXPECT_TRUE(script.events.empty());
    script.hold(0.1).hold(1).lift();
    expectOne("1-hold-top-left", false);

    script.events.clear();
    // With the region name gone, the same spot gives the plain hold.
    recognizer.options.oneFingerActions = {"1-hold"};
    script.down(1, 0.1f, 0.9f).hold(1.05).lift();
    expectOne("1-hold", false);

    script.events.clear();
    recognizer.options.oneFingerActions = {"1-tap"};
    // Too long for a tap, and no hold is assigned, so the touch ends without a gesture.
    script.down(1, 0.1f, 0.9f).hold(1.05).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, MovingFingerIsNoHold) {
    recognizer.options.oneFingerActions = {"1-hold"};
    // The finger comes back to its start, so its net travel is zero. The hold is still refused
    // because the excursion of 0.04 is remembered for the rest of the touch.
    script.down(1, 0.5f, 0.5f).move(0.04f, 0, 4).move(-0.04f, 0, 4).hold(1.2).lift();
    EXPECT_TRUE(script.events.empty());
}

// ---- Flicks and swipes ----

TEST_F(RecognizerTest, FlickFiresAtLiftWithinItsWindow) {
    recognizer.options.flickActions = {"3-flick-left"};
    // The travel of 0.13 would already be a swipe, but with the flick assigned the recognizer
    // waits to see whether the fingers leave soon.
    script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 10);
    EXPECT_TRUE(script.events.empty());
    script.lift();
    expectOne("3-flick-left", true);
}

TEST_F(RecognizerTest, FlickHeldPastItsWindowBecomesTheSwipe) {
    recognizer.options.flickActions = {"3-flick-left"};
    // The fingers stay down past the flick window, so waiting has no more use and the swipe fires
    // during the hold, before the lift.
    script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 10).hold(0.15).lift();
    expectOne("3-swipe-left", false);
}

TEST_F(RecognizerTest, FlickWhoseFingersLeaveLateFallsBackToTheSwipe) {
    recognizer.options.flickActions = {"3-flick-left"};
    script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 8);
    // Still pending, but the first finger lifts after the window: the lift gives the swipe.
    script.wait(0.1).liftFinger().lift();
    expectOne("3-swipe-left", true);
}

TEST_F(RecognizerTest, FlickCountsFromTheFirstFingerLeaving) {
    recognizer.options.flickActions = {"3-flick-left"};
    // The first finger leaves in time, and the 0.2 s the other two stay no longer matter.
    script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 8).liftFinger().hold(0.2).lift();
    expectOne("3-flick-left", true);
}

TEST_F(RecognizerTest, ShortFlickWithoutSwipeDistanceHasNoFallback) {
    recognizer.options.flickActions = {"3-flick-up"};
    // 0.06 is enough for a flick but only half the swipe distance, so once the window has passed
    // nothing is left to fall back to.
    script.down(3, 0.5f, 0.5f).move(0, 0.06f, 5).wait(0.2).liftFinger().lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, UnassignedFlickIsNeverRecognised) {
    // Without the name this touch fits nothing: 0.06 is too short for a swipe and too far for a
    // tap.
    script.down(3, 0.5f, 0.5f).move(-0.06f, 0, 3).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, OneFingerFlick) {
    // One-finger flicks are looked up in flickActions like the others; oneFingerActions stays
    // empty.
    recognizer.options.flickActions = {"1-flick-right"};
    script.down(1, 0.4f, 0.5f).move(0.08f, 0, 5).lift();
    expectOne("1-flick-right", true);
}

TEST_F(RecognizerTest, EdgeSwipeNeedsItsOwnNameAndNeverFallsBack) {
    recognizer.options.edgeDetection = true;
    recognizer.options.twoFingerActions = {"2-swipe-right"};
    // The touch starts near the left edge and moves inward, which makes it an edge swipe. The
    // plain swipe is assigned, but it is not given in its place.
    script.down(2, 0.1f, 0.5f, 0.03f).move(0.15f, 0).lift();
    EXPECT_TRUE(script.events.empty());

    recognizer.options.twoFingerActions = {"2-edge-swipe-right"};
    script.down(2, 0.1f, 0.5f, 0.03f).move(0.15f, 0).lift();
    expectOne("2-edge-swipe-right", false);
}

TEST_F(RecognizerTest, EdgeSwipeNeedsEdgeDetection) {
    // The same touch is made twice. With edge detection off it is a plain swipe, and with it on
    // the start at 0.9 makes it an edge swipe, which needs no name with three fingers.
    script.down(3, 0.5f, 0.9f).move(0, -0.2f).lift();
    recognizer.options.edgeDetection = true;
    script.down(3, 0.5f, 0.9f).move(0, -0.2f).lift();
    EXPECT_EQ(script.names(), (Names{"3-swipe-down", "3-edge-swipe-down"}));
}

TEST_F(RecognizerTest, EdgeSlideAlongTheRightEdge) {
    recognizer.options.edgeDetection = true;
    recognizer.options.oneFingerActions = {"1-edge-slide-right-up"};
    // x = 0.9 lies in the band along the right edge and 0.8 does not. There the same movement
    // gives nothing, because one finger does not swipe.
    script.down(1, 0.9f, 0.3f).move(0, 0.15f).lift();
    expectOne("1-edge-slide-right-up", false);

    script.events.clear();
    script.down(1, 0.8f, 0.3f).move(0, 0.15f).lift(); // starts outside the band
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, EdgeSlideWaitsForLiftWhileACircleMayStillWin) {
    recognizer.options.edgeDetection = true;
    recognizer.options.oneFingerActions = {"1-edge-slide-right-up", "1-circle-clockwise"};
    // The slide is complete here, but the path could still turn into a circle, so the decision is
    // left to the lift.
    script.down(1, 0.9f, 0.3f).move(0, 0.15f);
    EXPECT_TRUE(script.events.empty());
    script.lift();
    expectOne("1-edge-slide-right-up", true);
}

TEST_F(RecognizerTest, FiveFingerSwipeDownWaitsForConfirmation) {
    // The travel of 0.15 is enough for a swipe, yet downward with five fingers it is held until it
    // has lasted a little longer or the fingers lift.
    script.down(5, 0.5f, 0.6f, 0.06f).move(0, -0.15f, 10);
    EXPECT_TRUE(script.events.empty());
    script.hold(0.05).lift();
    expectOne("5-swipe-down", false);

    script.events.clear();
    script.down(5, 0.5f, 0.6f, 0.06f).move(0, -0.15f, 10).lift(); // lifted before confirmation
    expectOne("5-swipe-down", true);
}

TEST_F(RecognizerTest, FiveFingerSwipeDownWithChangingSpreadIsNoSwipe) {
    // The spread changes by 0.04 during the same travel. Five fingers moving sideways may do that
    // and still swipe, but downward it spoils the swipe, and no spread is reported in its place.
    script.down(5, 0.5f, 0.6f, 0.1f).go({.dy = -0.15f, .dr = 0.04f}, 10).hold(0.1).lift();
    EXPECT_TRUE(script.events.empty());
}

// ---- Three fingers held for the placement preview ----

TEST_F(RecognizerTest, DiagonalDragIsAQuadrantDragShownWhileTouching) {
    recognizer.options.quadrantActions = {"3-quadrant-drag-upper-right"};
    // Both axes move equally, which makes the drag diagonal. It stays pending so that the
    // destination can be shown before the fingers decide by lifting.
    script.down(3, 0.5f, 0.5f).move(0.2f, 0.2f);
    EXPECT_TRUE(script.events.empty());
    EXPECT_EQ(recognizer.threeFingerDestination(), Gesture::Quadrant::upperRight);
    EXPECT_EQ(recognizer.pendingQuadrant(), Gesture::Quadrant::upperRight);
    EXPECT_EQ(recognizer.pendingThreeFingerAction(), Gesture::quadrantDrag(Gesture::Quadrant::upperRight));
    script.lift();
    expectOne("3-quadrant-drag-upper-right", true);

    script.events.clear();
    // Once a quadrant is assigned, a straight swipe waits for the lift as well, since the fingers
    // could still turn towards a corner.
    script.down(3, 0.5f, 0.5f).move(0.2f, 0);
    EXPECT_EQ(recognizer.pendingQuadrant(), std::nullopt);
    EXPECT_EQ(recognizer.pendingThreeFingerAction(), Gesture::swipe(3, Gesture::Direction::right));
    script.lift();
    expectOne("3-swipe-right", true);
}

TEST_F(RecognizerTest, UnassignedQuadrantIsNoQuadrantDrag) {
    recognizer.options.quadrantActions = {"3-quadrant-drag-upper-right"};
    // The destination is the quadrant the movement points to, whether assigned or not, while
    // pendingQuadrant asks for an assigned one. Without it the larger axis decides: 0.2 up against
    // 0.15 left gives the swipe up.
    script.down(3, 0.5f, 0.5f).move(-0.15f, 0.2f);
    EXPECT_EQ(recognizer.threeFingerDestination(), Gesture::Quadrant::upperLeft);
    EXPECT_EQ(recognizer.pendingQuadrant(), std::nullopt);
    script.lift();
    expectOne("3-swipe-up", true);
}

TEST_F(RecognizerTest, PreviewedSwipeIsHeldUntilLiftAndDroppedWhenTheFingersReturn) {
    recognizer.options.previewedThreeFingerSwipes = {"3-swipe-left"};
    script.down(3, 0.5f, 0.5f).move(-0.2f, 0);
    EXPECT_EQ(recognizer.pendingThreeFingerAction(), Gesture::swipe(3, Gesture::Direction::left));
    // The net travel falls to 0.05, below the swipe distance, so the pending swipe is withdrawn
    // and moving back serves as a way to cancel.
    script.move(0.15f, 0);
    EXPECT_EQ(recognizer.pendingThreeFingerAction(), std::nullopt);
    script.lift();
    EXPECT_TRUE(script.events.empty());

    script.down(3, 0.5f, 0.5f).move(0.2f, 0).lift(); // not previewed: fires at once
    expectOne("3-swipe-right", false);
}

// ---- Force touch ----

TEST_F(RecognizerTest, PressFreezesTheForceTouchRegion) {
    script.down(1, 0.1f, 0.9f);
    EXPECT_EQ(recognizer.forceTouchTarget(), Gesture::forceTouch(R::topLeft));
    // Stage 1 fixes the region at the place of the press. The finger then moves to the centre, and
    // neither a repeated stage 1 nor stage 2 takes the region anew.
    recognizer.updatePressureStage(1);
    script.move(0.4f, -0.4f, 4);
    recognizer.updatePressureStage(1);
    recognizer.updatePressureStage(2);
    EXPECT_EQ(recognizer.forceTouchTarget(), Gesture::forceTouch(R::topLeft));
    recognizer.updatePressureStage(0);
    // Released, the target follows the finger again. It is now at (0.5, 0.5), where the target has
    // no region.
    EXPECT_EQ(recognizer.forceTouchTarget(), Gesture::forceTouch(std::nullopt));
}

TEST_F(RecognizerTest, ForceClickFiresOnlyAssignedTargetsOncePerTouch) {
    script.down(1, 0.5f, 0.5f);
    // The click is refused because the name does not match the target, and the refusal does not
    // use up the one click of this touch.
    EXPECT_EQ(recognizer.forceClick(GestureNameSet{"1-force-touch-top-left"}), std::nullopt);
    const GestureNameSet assigned{"1-force-touch-center"};
    // A target without a region goes by the name with center.
    EXPECT_EQ(recognizer.forceClick(assigned), Gesture::forceTouch(std::nullopt));
    EXPECT_EQ(recognizer.forceClick(assigned), std::nullopt);
    script.lift();
    EXPECT_TRUE(script.events.empty());
    EXPECT_EQ(recognizer.forceTouchTarget(), std::nullopt);
}

TEST_F(RecognizerTest, ForceClickDropsTheHeldTapAndIsNoTapItself) {
    recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    // The first tap is still waiting for a second one when the press lands, so without the click
    // this pair would be a double tap.
    script.tap(0.5f, 0.5f).down(1, 0.5f, 0.5f);
    ASSERT_TRUE(recognizer.forceClick(GestureNameSet{"1-force-touch-center"}));
    EXPECT_EQ(recognizer.pendingSingleTapDeadline(), std::nullopt);
    // The press was short and still, like a tap, but the click already counts as the gesture of
    // this touch.
    script.lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, NoForceTouchWithTwoFingersOrAfterAPalm) {
    script.down(2, 0.5f, 0.5f);
    EXPECT_EQ(recognizer.forceTouchTarget(), std::nullopt);
    recognizer.updatePressureStage(1);
    EXPECT_EQ(recognizer.forceClick(GestureNameSet{"1-force-touch-center"}), std::nullopt);
    script.liftFinger(); // one finger left of a larger touch
    // One contact is down, but the touch has had two, and force touch needs a touch that had one
    // finger throughout.
    EXPECT_EQ(recognizer.forceTouchTarget(), std::nullopt);
    script.lift();

    // The large second contact blocks the touch, and the block stays when the palm is gone and the
    // first finger alone remains. The lift below clears it.
    script.down(1, 0.5f, 0.5f).frame({{0.5f, 0.5f, 1}, {0.2f, 0.2f, 3}}).frame({{0.5f, 0.5f, 1}});
    EXPECT_EQ(recognizer.forceTouchTarget(), std::nullopt);
    script.lift().down(1, 0.5f, 0.5f);
    EXPECT_EQ(recognizer.forceTouchTarget(), Gesture::forceTouch(std::nullopt));
}

// ---- One-finger circles ----

TEST_F(RecognizerTest, CircleFiresAtLiftWhenAssigned) {
    auto drawCircle = [&](float sense, int steps = 60) {
        script.down(1, 0.7f, 0.5f).path(steps, [sense](float t) {
            const float a = sense * 2 * 3.14159265f * t;
            // A circle of radius 0.2 around the centre, starting at angle 0, which is the point
            // (0.7, 0.5) where the finger was put down. y grows upward, so a positive sense runs
            // counterclockwise.
            return std::pair{0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a)};
        });
    };
    recognizer.options.oneFingerActions = {"1-circle-clockwise"};
    drawCircle(-1);
    // The circle is closed here but not yet reported, as the finger could still go on drawing.
    EXPECT_TRUE(script.events.empty());
    script.lift();
    expectOne("1-circle-clockwise", true);

    script.events.clear();
    drawCircle(+1); // counterclockwise is not assigned
    script.lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerTest, SlowCircleStillFitsTheTrace) {
    recognizer.options.oneFingerActions = {"1-circle-counterclockwise"};
    // 2,000 frames 0.0006 apart: only points at least 0.003 apart are kept, so the whole turn fits.
    script.down(1, 0.7f, 0.5f).path(2000, [](float t) {
        const float a = 2 * 3.14159265f * t;
        return std::pair{0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a)};
    });
    script.lift();
    expectOne("1-circle-counterclockwise", true);
}

} // namespace

} // namespace corvane
