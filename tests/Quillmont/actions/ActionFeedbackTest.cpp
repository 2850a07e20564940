/*
 * Checks the labels and haptic pulses that follow a gesture report, the highlight of the last
 * gesture, and finger snaps. The first fixture drives them through the whole store, the second
 * through the feedback object alone. Time is simulated: a delayed pulse plays only when a test
 * advances the clock, and the recorded pulse times are compared with the expected seconds.
 */
#include "Quillmont/actions/ActionFeedback.h"
#include "Quillmont/model/SettingsModel.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

// Starts with labels and haptics both switched on and collects the labels, so a test only has to
// turn off what it wants silent.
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
    // False withholds the pulse but not the label, hence two labels and a single pulse at time 0.
    store->reportGestureAction("Restored Work", false);
    advance(1);
    EXPECT_EQ(pulses(), std::vector<double>{0});
    EXPECT_EQ(labels, (Lines{"Lock Screen", "Restored Work"}));
}

TEST_F(ActionFeedbackTest, FeedbackAndHapticsOffShowAndPlayNothing) {
    store->setShowGestureFeedback(false);
    store->setGestureHaptics(false);
    // Asking for two pulses shows that the count has no effect while haptics are off.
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
    // One millisecond short of the delay only the first pulse has played; the next step reaches
    // 0.14 exactly.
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
    // The first report pulses at 0 and plans another for 0.14. The second, at 0.1, drops that
    // plan, pulses at once and plans 0.24, which makes three pulses where four would play without
    // the cancelling.
    ASSERT_EQ(pulses().size(), 3u);
    EXPECT_DOUBLE_EQ(pulses()[1], 0.1);
    EXPECT_DOUBLE_EQ(pulses()[2], 0.24);
}

TEST_F(ActionFeedbackTest, TheSecondPulseIsDroppedWhenHapticsOrGesturesStopMeanwhile) {
    store->setGestureHapticPulses(2);
    store->reportGestureAction("a", true);
    // Each of the three reports loses its second pulse for a different reason: haptics off,
    // gestures paused, or an explicit cancel. The first two settings are restored only after the
    // delay has passed, so what remains is the first pulses at 0, 0.14 and 0.28.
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
    // Haptics are allowed by this call, so the pause alone accounts for the silence.
    store->reportGestureAction("Close Apps", true); // as from the Dock pinch
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(pulses().empty());
}

TEST_F(ActionFeedbackTest, TheHighlightLasts1point5sAfterTheLastGesture) {
    store->perform("3-tap", std::nullopt, std::nullopt, false);
    EXPECT_EQ(store->lastGesture(), "3-tap");
    EXPECT_EQ(store->flashing(), "3-tap");
    advance(1);
    // The second gesture comes at 1 s and restarts the period, so the highlight ends at 2.5 s and
    // not at 1.5 s. The checks at 2.499 s and 2.5 s sit on either side of that end.
    store->perform("4-tap", std::nullopt, std::nullopt, false);
    advance(1.499);
    EXPECT_EQ(store->flashing(), "4-tap");
    advance(0.001);
    EXPECT_EQ(store->flashing(), std::nullopt);
    EXPECT_EQ(store->lastGesture(), "4-tap");
    // Nothing is highlighted any more, so there is nothing to clear; the last gesture itself is
    // still remembered.
    EXPECT_FALSE(store->clearHighlight());
}

TEST_F(ActionFeedbackTest, FingerSnapsRunTheirGlobalAssignmentWithoutAPulse) {
    store->reload();
    store->set(Action{.preset = ActionKind::lockScreen}, "finger-snap-2");
    // The same snap also gets an assignment for the application in front. The expected Lock Screen
    // label shows that the global one is used regardless.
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

namespace {

// The feedback alone, over a settings model of its own.
class ActionFeedbackAloneTest : public testing::Test {
protected:
    ActionFeedbackAloneTest() {
        feedback.setShowLabel([this](const std::string& label) { shown.push_back(label); });
    }

    // The settings and the feedback are built from the desktop's services, so the desktop must be
    // declared before them and is destroyed after them.
    platform::sim::SimulatedDesktop desktop;
    SettingsModel settings{desktop.services()};
    ActionFeedback feedback{settings, desktop.services()};
    Lines shown;
};

} // namespace

TEST_F(ActionFeedbackAloneTest, TheBadgeAndTheHapticsAnswerToTheirOwnSettings) {
    struct Case {
        std::string what;
        bool showFeedback;
        bool hapticsOn;
        bool hapticsAllowed; // by the caller
        std::int64_t pulses;
        bool labelShown;
        std::size_t pulsesPlayed;
    };
    const std::vector<Case> cases = {
        {"both on", true, true, true, 1, true, 1},
        {"badge off, haptics on", false, true, true, 1, false, 1},
        {"badge on, haptics off", true, false, true, 2, true, 0},
        {"badge on, haptics not allowed", true, true, false, 2, true, 0},
        {"badge off, two pulses", false, true, true, 2, false, 2},
    };
    for (const auto& c : cases) {
        shown.clear();
        // The cases share one desktop whose pulse record carries over, so each case counts only
        // what it adds.
        const std::size_t earlierPulses = desktop.haptics().pulseTimes().size();
        settings.setShowGestureFeedback(c.showFeedback);
        settings.setGestureHaptics(c.hapticsOn);
        settings.setGestureHapticPulses(c.pulses);
        feedback.report(c.what, c.hapticsAllowed);
        // A full second lets a second pulse play within its own case; otherwise the next report
        // would cancel it.
        desktop.scheduler().advance(1);
        EXPECT_EQ(shown, c.labelShown ? Lines{c.what} : Lines{}) << c.what;
        EXPECT_EQ(desktop.haptics().pulseTimes().size() - earlierPulses, c.pulsesPlayed) << c.what;
    }
}

TEST_F(ActionFeedbackAloneTest, LabelsBeforeTheBadgeIsSetUpAreDropped) {
    settings.setShowGestureFeedback(true);
    // With no receiver, the report must neither fail nor keep its label for later, so only the
    // second label arrives.
    feedback.setShowLabel(nullptr);
    feedback.report("Lock Screen", false);
    feedback.setShowLabel([this](const std::string& label) { shown.push_back(label); });
    feedback.report("Mission Control", false);
    EXPECT_EQ(shown, Lines{"Mission Control"});
}

} // namespace corvane
