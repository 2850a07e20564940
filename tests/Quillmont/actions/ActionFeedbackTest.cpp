#include "Quillmont/actions/ActionFeedback.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

class ActionFeedbackTest : public ActionFixture {
protected:
    ActionFeedbackTest() {
        store->setOnGestureFeedback([this](const std::string& label) { labels.push_back(label); });
        store->setShowGestureFeedback(true);
        store->setGestureHaptics(true);
    }

    const std::vector<double>& pulses() { return desktop.haptics().pulseTimes(); }

    Lines labels;
};

} // namespace

TEST_F(ActionFeedbackTest, OnePulsePerReportAndNoneWhenNotAskedFor) {
    store->reportGestureAction("Lock Screen", true);
    store->reportGestureAction("Restored Work", false);
    advance(1);
    EXPECT_EQ(pulses(), std::vector<double>{0});
    EXPECT_EQ(labels, (Lines{"Lock Screen", "Restored Work"}));
}

TEST_F(ActionFeedbackTest, FeedbackAndHapticsOffShowAndPlayNothing) {
    store->setShowGestureFeedback(false);
    store->setGestureHaptics(false);
    store->setGestureHapticPulses(2);
    store->reportGestureAction("Lock Screen", true);
    advance(1);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(pulses().empty());
}

TEST_F(ActionFeedbackTest, TheSecondPulseComes140msAfterTheFirst) {
    store->setGestureHapticPulses(2);
    store->reportGestureAction("a", true);
    EXPECT_TRUE(store->pendingHaptic());
    advance(0.139);
    EXPECT_EQ(pulses().size(), 1u);
    advance(0.001);
    EXPECT_EQ(pulses(), (std::vector<double>{0, 0.14}));
    EXPECT_FALSE(store->pendingHaptic());
}

TEST_F(ActionFeedbackTest, AQuickSecondReportCancelsTheEarlierSecondPulse) {
    store->setGestureHapticPulses(2);
    store->reportGestureAction("a", true);
    advance(0.1);
    store->reportGestureAction("b", true);
    advance(1);
    ASSERT_EQ(pulses().size(), 3u);
    EXPECT_DOUBLE_EQ(pulses()[1], 0.1);
    EXPECT_DOUBLE_EQ(pulses()[2], 0.24);
}

TEST_F(ActionFeedbackTest, TheSecondPulseIsDroppedWhenHapticsOrGesturesStopMeanwhile) {
    store->setGestureHapticPulses(2);
    store->reportGestureAction("a", true);
    store->setGestureHaptics(false);
    advance(0.14);
    store->setGestureHaptics(true);
    store->reportGestureAction("b", true);
    store->setGesturesPaused(true);
    advance(0.14);
    store->setGesturesPaused(false);
    store->reportGestureAction("c", true);
    store->cancelPendingHaptic(); // the pulse count changed on the settings page
    advance(1);
    EXPECT_EQ(pulses(), (std::vector<double>{0, 0.14, 0.28}));
}

TEST_F(ActionFeedbackTest, PausedGesturesGetNoFeedback) {
    store->setGesturesPaused(true);
    store->reportGestureAction("Close Apps", true); // as from the Dock pinch
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(pulses().empty());
}

TEST_F(ActionFeedbackTest, TheHighlightLasts1point5sAfterTheLastGesture) {
    store->perform("3-tap", std::nullopt, std::nullopt, false);
    EXPECT_EQ(store->lastGesture(), "3-tap");
    EXPECT_EQ(store->flashing(), "3-tap");
    advance(1);
    store->perform("4-tap", std::nullopt, std::nullopt, false);
    advance(1.499);
    EXPECT_EQ(store->flashing(), "4-tap");
    advance(0.001);
    EXPECT_EQ(store->flashing(), std::nullopt);
    EXPECT_EQ(store->lastGesture(), "4-tap");
    EXPECT_FALSE(store->clearHighlight());
}

TEST_F(ActionFeedbackTest, FingerSnapsRunTheirGlobalAssignmentWithoutAPulse) {
    store->reload();
    store->set(Action{.preset = ActionKind::lockScreen}, "finger-snap-2");
    store->set(Action{.preset = ActionKind::missionControl}, "app-gesture:com.apple.Safari:finger-snap-2");
    frontApp("com.apple.Safari");
    store->performSnap(2);
    EXPECT_EQ(store->lastGesture(), std::nullopt) << "snaps are not listened for";

    store->setListenForSnaps(true);
    store->performSnap(2);
    EXPECT_EQ(takeLines(), Lines{"gesture: finger-snap-2"});
    EXPECT_EQ(labels, Lines{"Lock Screen"});
    EXPECT_TRUE(pulses().empty());
}

} // namespace corvane
