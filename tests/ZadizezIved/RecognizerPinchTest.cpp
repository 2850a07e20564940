/*
 * Checks how the recognizer reads turns and changes of spread: as gestures that fire once, as
 * pinches that toggle on and off within a touch, and as Dock pinches that report progress frame by
 * frame. Each test sets the options, then lets the script feed frames to the recognizer and
 * collect fired gestures in events and Dock frames in dockFrames. Which of the three paths a pinch
 * takes depends on the option sets that name it. A pinch that is on at lift stays retained for
 * three seconds, so the time between touches matters as much as their movement. Both lists grow
 * over a whole test, so later expectations include earlier touches unless the test clears them.
 */
#include <gtest/gtest.h>

#include "ZadizezIved/Recognizer.h"
#include "support/FrameScript.h"
#include "support/GesturePrinting.h"

namespace corvane {

namespace {

using Names = std::vector<std::string>;
using Phase = Recognizer::DockPinchPhase;
using PD = Gesture::PinchDirection;

class RecognizerPinchTest : public ::testing::Test {
protected:
    Recognizer recognizer;
    // Declared after the recognizer because it is built with the recognizer's address. GoogleTest
    // makes a new fixture for each test, so options and retained pinches do not leak between
    // tests.
    FrameScript script{&recognizer};

    // Reduces the collected Dock frames to their phases, so a test can compare the whole sequence
    // at once.
    std::vector<Phase::Value> phases() const {
        std::vector<Phase::Value> out;
        for (const auto& frame : script.dockFrames) out.push_back(frame.phase);
        return out;
    }
};

// ---- Rotations ----

TEST_F(RecognizerPinchTest, QuarterTurnThresholdLiesBetween044And045Radians) {
    recognizer.options.twoFingerActions = {"2-rotate-counterclockwise", "2-rotate-clockwise"};
    // A positive angle turns counterclockwise. The turn is spread over five frames and judged by
    // its sum, 5 × 0.09 = 0.45, not by a single step.
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(0.45f, 5).lift();
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(-0.45f, 5).lift();
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(0.44f, 5).lift();
    EXPECT_EQ(script.names(), (Names{"2-rotate-counterclockwise", "2-rotate-clockwise"}));
}

TEST_F(RecognizerPinchTest, LowerMinimumLetsTwoFingerGesturesThroughWithoutNames) {
    // With a minimum of two, two-finger gestures no longer depend on twoFingerActions, which stays
    // empty here.
    recognizer.options.minFingers = 2;
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(-0.5f, 5).lift();
    script.tap(0.1f, 0.9f, 2);
    // A two-finger region tap still needs its name; the plain two-finger tap passes.
    EXPECT_EQ(script.names(), (Names{"2-rotate-clockwise", "2-tap"}));
}

TEST_F(RecognizerPinchTest, TurnBelowThresholdStillCountsAgainstTheTap) {
    recognizer.options.twoFingerActions = {"2-rotate-counterclockwise", "2-tap"};
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(0.2f, 3).lift(); // arc 0.01: still a tap
    // 0.44 also falls short of the turn threshold, so this touch is neither a rotation nor a tap.
    script.down(2, 0.5f, 0.5f, 0.1f).rotate(0.44f, 3).lift(); // arc 0.044 > 0.03: no tap
    EXPECT_EQ(script.names(), (Names{"2-tap"}));
}

TEST_F(RecognizerPinchTest, RotationMustOutweighTravel) {
    recognizer.options.twoFingerActions = {"2-rotate-counterclockwise", "2-swipe-right"};
    // A turn of 0.5 would pass the threshold by itself, but at radius 0.05 its arc is 0.025, far
    // less than the travel of 0.2, so the swipe wins.
    script.down(2, 0.3f, 0.5f, 0.05f).go({.dx = 0.2f, .radians = 0.5f}).lift();
    EXPECT_EQ(script.names(), (Names{"2-swipe-right"}));
}

TEST_F(RecognizerPinchTest, ContactsTradingPlacesIsNoTurn) {
    recognizer.options.twoFingerActions = {"2-rotate-counterclockwise", "2-rotate-clockwise"};
    const Touch a{0.45f, 0.5f, 1};
    const Touch b{0.55f, 0.5f, 1};
    // A touch carries a position and a size but no identity, and the order within a frame may
    // change. Pairing contacts by index would read this swap as half a turn although no finger
    // moved.
    script.frame({a, b}).frame({b, a}).frame({b, a}).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerPinchTest, TwoFingerSpreadIsNotMeasuredWithoutTwoFingerActions) {
    // Both movements are large enough to fire when named, so the empty result comes from the
    // missing names alone.
    script.down(2, 0.5f, 0.5f, 0.05f).rotate(0.6f, 5).spread(0.1f).lift();
    EXPECT_TRUE(script.events.empty());
    recognizer.options.twoFingerActions = {"2-spread"};
    script.down(2, 0.5f, 0.5f, 0.05f).spread(0.1f).lift();
    EXPECT_EQ(script.names(), (Names{"2-spread"}));
}

// ---- Discrete and plain pinches ----

TEST_F(RecognizerPinchTest, FourFingerPinchFiresOnceAtItsThreshold) {
    // The total of 0.03 stays below T. The next step brings it to 0.036 and fires, and the further
    // 0.04 in the same touch adds nothing.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.03f, 5); // T = 0.035
    EXPECT_TRUE(script.events.empty());
    script.spread(-0.006f, 1).spread(-0.04f, 5).lift();
    ASSERT_EQ(script.names(), (Names{"4-pinch-in"}));
    EXPECT_FALSE(script.events[0].onLift);
}

TEST_F(RecognizerPinchTest, ThreeFingersNeverPinch) {
    // Their spread is never measured (a quick one would even read as a tap).
    script.down(3, 0.5f, 0.5f, 0.1f).spread(0.08f, 30).lift();
    EXPECT_TRUE(script.events.empty());
}

TEST_F(RecognizerPinchTest, FiveFingersMovingAreNotSpreading) {
    // The spread changes by 0.04, which would be enough for a pinch, but the travel of 0.2
    // outweighs it.
    script.down(5, 0.3f, 0.5f, 0.1f).go({.dx = 0.2f, .dr = 0.04f}).lift();
    EXPECT_EQ(script.names(), (Names{"5-swipe-right"}));
}

TEST_F(RecognizerPinchTest, DiscreteFiveFingerSpreadHasALowerThreshold) {
    // 0.026 lies between the two thresholds, so the same movement fails here and fires once the
    // spread is listed as discrete.
    script.down(5, 0.5f, 0.5f, 0.1f).spread(0.026f, 30).lift(); // T = 0.035
    EXPECT_TRUE(script.events.empty());
    recognizer.options.discretePinches = {"5-spread"};
    script.down(5, 0.5f, 0.5f, 0.1f).spread(0.026f, 30).lift(); // T = max(0.024, 0.013)
    EXPECT_EQ(script.names(), (Names{"5-spread"}));
}

TEST_F(RecognizerPinchTest, DiscretePinchNeverStartsADockPinch) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // The same name stands in both sets, and the discrete one wins: the pinch fires as an ordinary
    // event, gives no Dock frames and leaves nothing to undo.
    recognizer.options.discretePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f).lift();
    EXPECT_EQ(script.names(), (Names{"4-pinch-in"}));
    EXPECT_TRUE(script.dockFrames.empty());
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt);
}

// ---- Reversible pinches ----

TEST_F(RecognizerPinchTest, InteractivePinchTogglesWithinOneTouch) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // 0.036 / 0.035 is just over 1, which turns the pinch on. It goes off at a lower point than it
    // came on, between 0.47 and 0.43 of the threshold, so a small tremble around the threshold
    // does not make it flicker.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.036f, 6);
    EXPECT_EQ(script.names(), (Names{"4-pinch-in"}));
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward));
    script.spread(0.0195f, 3); // 0.0165 / 0.035 = 0.47 of the threshold left: still on
    EXPECT_EQ(script.events.size(), 1u);
    script.spread(0.0015f, 1); // 0.43: back off
    // The spread is now 0.015 + 0.03 = 0.045 below the start, past the threshold again. Each
    // toggle reports the same name, so the event itself does not tell on from off; retainedPinch
    // does.
    script.spread(-0.03f, 3);  // on again
    EXPECT_EQ(script.names(), (Names{"4-pinch-in", "4-pinch-in", "4-pinch-in"}));
    script.move(0.3f, 0).lift(); // nothing else fires in a touch with a reversible pinch
    EXPECT_EQ(script.events.size(), 3u);
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward)); // released while on
}

TEST_F(RecognizerPinchTest, PinchToggledOffAtLiftIsNotRetained) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // The fingers return to where they began, so the pinch goes on and off again. That gives two
    // events and nothing to keep after the lift.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).spread(0.04f, 4).lift();
    EXPECT_EQ(script.events.size(), 2u);
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt);
}

TEST_F(RecognizerPinchTest, OppositePinchSoonAfterUndoesTheReleasedOne) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).lift();
    // One second is inside the three in which a released pinch can be undone. The opening movement
    // therefore reports the retained pinch-in instead of a 4-spread.
    script.wait(1).down(4, 0.5f, 0.5f, 0.06f).spread(0.04f, 4);
    EXPECT_EQ(script.names(), (Names{"4-pinch-in", "4-pinch-in"})); // the released pinch runs again
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward));
    script.spread(0.04f, 4).lift(); // a reversible pinch from the new anchor, moving the wrong way
    EXPECT_EQ(script.events.size(), 2u);
}

TEST_F(RecognizerPinchTest, ReleasedPinchExpiresAfterThreeSeconds) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).lift();
    script.wait(3.1).down(4, 0.5f, 0.5f, 0.06f);
    // The retained pinch is already gone when the new touch lands, so the opening that follows is
    // an ordinary spread.
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt);
    script.spread(0.04f, 4).lift();
    EXPECT_EQ(script.names(), (Names{"4-pinch-in", "4-spread"}));
}

TEST_F(RecognizerPinchTest, SamePinchAgainWhileReleasedDoesNothing) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).lift();
    // The released pinch is still on, and pinching further in the same direction neither toggles
    // it nor reports it again.
    script.wait(1).down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).lift();
    EXPECT_EQ(script.names(), (Names{"4-pinch-in"}));
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward));
}

TEST_F(RecognizerPinchTest, AddedFingerEndsAReversiblePinchKeepingItsState) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // The move of 0.3 would be a clear swipe in a touch that had not fired yet.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.04f, 4).addFinger(0.8f, 0.8f).move(0.3f, 0).lift();
    // The pinch was on, so the touch counts as fired: no five-finger swipe follows.
    EXPECT_EQ(script.names(), (Names{"4-pinch-in"}));
}

// ---- Continuous Dock pinches ----

TEST_F(RecognizerPinchTest, DockPinchReportsEveryStepAndEndsAtLift) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.005f, 1); // 0.14 of T: begins below the threshold
    ASSERT_EQ(script.dockFrames.size(), 1u);
    EXPECT_EQ(script.dockFrames[0].phase, Phase::began);
    EXPECT_EQ(script.dockFrames[0].gesture, Gesture::pinch(4, PD::inward));
    EXPECT_NEAR(script.dockFrames[0].progress, 0.005 / 0.035, 1e-4);
    EXPECT_FALSE(script.dockFrames[0].resuming);
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward));

    script.spread(-0.0001f, 1); // a step below 0.005 of progress is not reported
    EXPECT_EQ(recognizer.dockPinchFrame(), std::nullopt);
    // The total is 0.0951, or 2.72 thresholds, but progress is capped at 2.5.
    script.spread(-0.09f, 10);
    EXPECT_EQ(script.dockFrames.back().phase, Phase::changed);
    EXPECT_DOUBLE_EQ(script.dockFrames.back().progress, 2.5);
    // Progress is measured from the real spread, not from the cap: 0.0751 / 0.035 = 2.15.
    script.spread(0.02f, 2); // opening again: progress falls with it
    EXPECT_LT(script.dockFrames.back().progress, 2.5);
    script.lift();
    EXPECT_EQ(script.dockFrames.back().phase, Phase::ended);
    EXPECT_TRUE(script.events.empty()); // a Dock pinch fires no gesture
    // Leaves out the first and last frames, which are began and ended, and checks that each frame
    // between them moved progress by at least the reporting step.
    for (std::size_t i = 1; i + 1 < script.dockFrames.size(); ++i) {
        EXPECT_EQ(script.dockFrames[i].phase, Phase::changed);
        EXPECT_GE(std::abs(script.dockFrames[i].progress - script.dockFrames[i - 1].progress), 0.005);
    }
    EXPECT_EQ(recognizer.retainedPinch(), Gesture::pinch(4, PD::inward)); // released for 3 s
}

TEST_F(RecognizerPinchTest, DockPinchShortOfItsThresholdIsCancelledAtLift) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // Four steps of 0.005 bring progress to 0.14, 0.29, 0.43 and 0.57. The first begins the pinch,
    // three change it, and the lift cancels it because 0.57 is below 1.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.02f, 4).lift();
    EXPECT_EQ(phases(), (std::vector<Phase::Value>{Phase::began, Phase::changed, Phase::changed, Phase::changed,
                                                   Phase::cancelled}));
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt);
}

TEST_F(RecognizerPinchTest, AddedFingerCancelsTheDockPinchAtOnce) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 4);
    script.addFinger(0.9f, 0.9f);
    ASSERT_TRUE(recognizer.dockPinchFrame());
    EXPECT_EQ(recognizer.dockPinchFrame()->phase, Phase::cancelled);
    // The last frame is the cancellation itself, so the one before it holds the last measured
    // progress. The cancellation repeats that value, since a spread taken with the added finger
    // would not be comparable.
    EXPECT_DOUBLE_EQ(recognizer.dockPinchFrame()->progress, script.dockFrames[script.dockFrames.size() - 2].progress);
}

TEST_F(RecognizerPinchTest, PalmCancelsTheDockPinch) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // A size of 3 is above the palm limit of 2.2. The pinch had passed its threshold, yet a palm
    // cancels it and nothing is retained.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 4).frame({{0.5f, 0.5f, 3}});
    EXPECT_EQ(script.dockFrames.back().phase, Phase::cancelled);
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt);
}

TEST_F(RecognizerPinchTest, LiftingOneFingerLeavesTheDockPinchRunning) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // With fewer fingers than the pinch began with, nothing is measured and no frame is given. The
    // progress reached before, 0.05 / 0.035 = 1.43, still decides at the final lift that the pinch
    // ended.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 4).liftFinger();
    EXPECT_EQ(recognizer.dockPinchFrame(), std::nullopt);
    script.lift();
    EXPECT_EQ(script.dockFrames.back().phase, Phase::ended);
}

TEST_F(RecognizerPinchTest, OppositePinchResumesAnEndedDockPinchWithinThreeSeconds) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"4-pinch-in"};
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 4).lift();
    script.dockFrames.clear();
    script.wait(1).down(4, 0.5f, 0.5f, 0.06f).spread(0.01f, 2);
    ASSERT_FALSE(script.dockFrames.empty());
    const auto began = script.dockFrames[0];
    EXPECT_EQ(began.phase, Phase::began);
    // The fingers open, but the frames carry the pinch being undone, so a receiver needs the
    // resuming flag to know the direction.
    EXPECT_EQ(began.gesture, Gesture::pinch(4, PD::inward));
    EXPECT_TRUE(began.resuming);
    script.spread(0.04f, 4).lift();
    EXPECT_EQ(script.dockFrames.back().phase, Phase::ended);
    EXPECT_TRUE(script.dockFrames.back().resuming);
    EXPECT_EQ(recognizer.retainedPinch(), std::nullopt); // an undo is not kept for undoing
    EXPECT_TRUE(script.events.empty());

    script.dockFrames.clear();
    // The undo left nothing retained, so this touch starts a new pinch-in at once, without a wait.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 4).lift();
    script.wait(3.1).down(4, 0.5f, 0.5f, 0.06f).spread(0.05f, 4).lift(); // too late: a plain spread
    EXPECT_EQ(script.names(), (Names{"4-spread"}));
}

TEST_F(RecognizerPinchTest, FiveFingerDockPinchBeginsAt085OfTheThreshold) {
    recognizer.options.continuousDockPinches = true;
    recognizer.options.interactivePinches = {"5-pinch-in"};
    // A four-finger pinch has already begun at 0.14 of its threshold, while five fingers wait
    // until 0.85. The total of 0.02 is just short of 0.0204 and the next step makes it 0.021.
    script.down(5, 0.5f, 0.5f, 0.1f).spread(-0.02f, 4); // T = 0.024, 0.85 T = 0.0204
    EXPECT_TRUE(script.dockFrames.empty());
    script.spread(-0.001f, 1);
    ASSERT_EQ(script.dockFrames.size(), 1u);
    EXPECT_EQ(script.dockFrames[0].phase, Phase::began);
}

TEST_F(RecognizerPinchTest, NoDockPinchFrameWhileTheyAreNotAllowed) {
    recognizer.options.interactivePinches = {"4-pinch-in"};
    // Without continuousDockPinches the same option set gives a reversible pinch, which reports an
    // event at its threshold.
    script.down(4, 0.5f, 0.5f, 0.1f).spread(-0.05f, 5).lift();
    EXPECT_TRUE(script.dockFrames.empty());
    EXPECT_EQ(script.names(), (Names{"4-pinch-in"}));
}

TEST(DockPinchPhaseTest, RawValuesAreThePhaseBits) {
    EXPECT_EQ(Phase(Phase::began).rawValue(), 1u);
    EXPECT_EQ(Phase(Phase::cancelled).rawValue(), 8u);
    EXPECT_EQ(Phase::fromRawValue(4), Phase::ended);
    EXPECT_EQ(Phase::fromRawValue(2), Phase::changed);
    // 3 would be began and changed together. A phase is exactly one bit, so combinations and 0 are
    // refused.
    EXPECT_EQ(Phase::fromRawValue(3), std::nullopt);
    EXPECT_EQ(Phase::fromRawValue(0), std::nullopt);
}

} // namespace

} // namespace corvane
