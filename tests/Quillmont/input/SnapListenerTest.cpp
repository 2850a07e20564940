/*
 * Follows snap detection from classifier results to reported single and double snaps. Results
 * carry a stream time and arrive on worker threads, and the listener acts on them on the main
 * queue, which these tests run by hand. Stream time decides whether two snaps belong together,
 * while the main clock decides when a lone snap is reported, so many tests move the two
 * separately. Each enabling, disabling or failure also has to invalidate results, timers and
 * permission answers left over from before.
 */
#include "Quillmont/input/SnapListener.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// Every test here hears the classifier's results on worker threads, as the analysis queue
// delivers them, so the suite name carries "Threaded".

namespace {

using platform::MicrophoneAuthorization;

struct ReportedSnap {
    int count;
    double at; // main-queue uptime

    // Lets whole vectors of reports be compared, so an extra report fails a test as surely as a
    // wrong one.
    friend bool operator==(const ReportedSnap&, const ReportedSnap&) = default;
};

void PrintTo(const ReportedSnap& snap, std::ostream* out) { *out << snap.count << "@" << snap.at; }

class SnapListenerThreaded : public testing::Test {
protected:
    SnapListenerThreaded() {
        // Most tests start with permission granted, so enabling goes straight to the classifier.
        // The permission tests override this before they enable.
        desktop.microphone().setAuthorization(MicrophoneAuthorization::authorized);
        listener = SnapListener::create(desktop.scheduler(), desktop.microphone());
        listener->onSnap = [this](int count) { snaps.push_back({count, desktop.scheduler().uptime()}); };
        listener->onStatus = [this](const std::optional<std::string>& status) { statuses.push_back(status); };
    }

    // One classifier result for the snap label, handed over on a worker thread; the main queue
    // then runs what is due now.
    void hear(double confidence, double streamTime) {
        // The result is the number of sessions that received it, so this also proves that exactly
        // one is running.
        ASSERT_EQ(desktop.microphone().classify(std::string(SnapListener::snapLabel), confidence, streamTime), 1u);
        // Runs what is already due without moving the clock, so a pending single stays pending.
        desktop.scheduler().runPending();
    }
    void advance(double seconds) { desktop.scheduler().advance(seconds); }

    std::optional<std::string> lastStatus() const {
        // The placeholder keeps "nothing reported yet" apart from a reported empty status, which
        // the tests also expect.
        return statuses.empty() ? std::optional<std::string>("<no status>") : statuses.back();
    }

    platform::sim::SimulatedDesktop desktop;
    std::shared_ptr<SnapListener> listener;
    std::vector<ReportedSnap> snaps;
    std::vector<std::optional<std::string>> statuses;
};

TEST_F(SnapListenerThreaded, StartsTheClassifierAndReportsListening) {
    listener->setEnabled(true);

    ASSERT_EQ(desktop.microphone().runningSessionCount(), 1u);
    auto settings = desktop.microphone().runningSessionSettings().front();
    EXPECT_EQ(settings.classifierVersion, 1);
    EXPECT_EQ(settings.windowDuration, 0.5);
    EXPECT_EQ(settings.overlapFactor, 0.8);
    EXPECT_EQ(settings.bufferSize, 1024u);
    // An empty status comes first and clears any older message, then the listening text follows.
    EXPECT_EQ(statuses, (std::vector<std::optional<std::string>>{std::nullopt, "Listening for snaps."}));

    listener->setEnabled(false);
    EXPECT_EQ(desktop.microphone().runningSessionCount(), 0u);
    EXPECT_FALSE(listener->isListening());
    EXPECT_EQ(lastStatus(), std::nullopt);
}

TEST_F(SnapListenerThreaded, ConfidenceThatStaysHighCountsOneSnap) {
    listener->setEnabled(true);
    // Far enough apart to be two snaps, but the confidence never dips below 0.3 in between.
    hear(0.7, 0.0);
    hear(0.7, 0.25);
    hear(0.7, 0.5);
    advance(2);
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 0.75}}));
}

TEST_F(SnapListenerThreaded, WeakOrUnreadableConfidenceIsNoSnap) {
    listener->setEnabled(true);
    // Just too weak to count, while 0.7 is enough in the test above.
    hear(0.64, 0.0);
    // NaN compares false with any number, so it must be neither a snap nor an error.
    hear(std::numeric_limits<double>::quiet_NaN(), 1.0);
    // A confident result for another label reaches the session but is not taken for a snap.
    ASSERT_EQ(desktop.microphone().classify({{"speech", 0.99}}, 2.0), 1u);
    desktop.scheduler().runPending();
    advance(2);
    EXPECT_TRUE(snaps.empty());
}

TEST_F(SnapListenerThreaded, SnapsALittleApartAreOneSnap) {
    listener->setEnabled(true);
    hear(0.9, 0.0);
    // The dip arms the counter again, so what rejects the next result is its distance of 0.1 s and
    // not a missing dip.
    hear(0.1, 0.05);
    hear(0.9, 0.1);
    // The single waits 0.75 s for a partner. At 0.74 s it must still be held back.
    advance(0.74);
    EXPECT_TRUE(snaps.empty());
    advance(1);
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 0.75}}));
}

TEST_F(SnapListenerThreaded, SecondSnapWithinTheWindowIsADoubleSnapAtOnce) {
    listener->setEnabled(true);
    hear(0.8, 0.0);
    hear(0.1, 0.25);
    advance(0.3);
    hear(0.8, 0.5);
    // The snaps lie 0.5 s apart in the stream, but the report carries the main clock, which has
    // moved by 0.3 s. A double does not wait for any timer.
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{2, 0.3}}));
    // Runs past 0.75 s to show that the first snap's timer was dropped and adds no single.
    advance(2);
    EXPECT_EQ(snaps.size(), 1u);
}

TEST_F(SnapListenerThreaded, SnapsFurtherApartAreTwoSingles) {
    listener->setEnabled(true);
    hear(0.8, 0.0);
    hear(0.1, 0.45);
    advance(0.9);
    hear(0.8, 0.9);
    advance(2);
    // The first timer ends at 0.75. The second snap is heard at 0.9 on the main clock, and its own
    // wait ends at 0.9 + 0.75 = 1.65.
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 0.75}, {1, 1.65}}));
}

TEST_F(SnapListenerThreaded, SingleStillPendingOnTheMainClockIsReportedWhenTheNextSnapComes) {
    // The results arrive faster than the main clock runs: the first single's window has not
    // run out when the second snap, 0.9 s later in the stream, is heard.
    listener->setEnabled(true);
    hear(0.8, 0.0);
    hear(0.1, 0.45);
    hear(0.8, 0.9);
    // The second snap is too late to pair, so it settles the first at once, at main time 0. Its
    // own wait then ends at 0.75.
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 0.0}}));
    advance(2);
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 0.0}, {1, 0.75}}));
}

TEST_F(SnapListenerThreaded, SwitchingOffDropsAPendingSingleAndRestartsTheCounter) {
    listener->setEnabled(true);
    hear(0.8, 0.0);
    advance(0.5);
    listener->setEnabled(false);
    advance(2);
    EXPECT_TRUE(snaps.empty());

    // The counter starts afresh: armed, with no earlier snap to pair with.
    listener->setEnabled(true);
    // This is 0.3 s after the earlier snap in stream time, with no dip heard between them. Any
    // state kept from before would pair it or ignore it.
    hear(0.8, 0.3);
    advance(2);
    // The clock stood at 0.5 + 2 = 2.5 when the snap was heard, and 2.5 + 0.75 = 3.25.
    EXPECT_EQ(snaps, (std::vector<ReportedSnap>{{1, 3.25}}));
}

TEST_F(SnapListenerThreaded, ResultsOfAReplacedRequestAreIgnored) {
    listener->setEnabled(true);
    // Heard by the first request and queued for the main thread, which restarts listening
    // before it gets there.
    ASSERT_EQ(desktop.microphone().classify(std::string(SnapListener::snapLabel), 0.9, 0.0), 1u);
    // Enabling while already enabled starts a new request instead of doing nothing, so the queued
    // result now belongs to an old one.
    listener->setEnabled(true);
    EXPECT_EQ(desktop.microphone().startCount(), 2);
    advance(2);
    EXPECT_TRUE(snaps.empty());

    // Shows that the replacement request still listens after the stale result has been thrown
    // away.
    hear(0.9, 5.0);
    advance(1);
    EXPECT_EQ(snaps.size(), 1u);
}

TEST_F(SnapListenerThreaded, ResultQueuedForADestroyedListenerDoesNothing) {
    listener->setEnabled(true);
    ASSERT_EQ(desktop.microphone().classify(std::string(SnapListener::snapLabel), 0.9, 0.0), 1u);
    // The queued result outlives the listener, so its handler must find the listener gone and
    // leave the callbacks alone.
    listener.reset();
    advance(2);
    EXPECT_TRUE(snaps.empty());
}

TEST_F(SnapListenerThreaded, OnlyThePermissionAnswerForTheLatestRequestActs) {
    desktop.microphone().setAuthorization(MicrophoneAuthorization::notDetermined);
    listener->setEnabled(true);
    listener->setEnabled(false);
    listener->setEnabled(true);
    // Switching off does not withdraw the first question, so both are still open when the answer
    // comes.
    EXPECT_EQ(desktop.microphone().pendingAccessRequestCount(), 2u);

    desktop.microphone().answerAccessRequests(true);
    desktop.scheduler().runPending();
    // Both answers say yes, but one start follows. Acting on the older answer too would start the
    // classifier twice.
    EXPECT_EQ(desktop.microphone().startCount(), 1);
    EXPECT_TRUE(listener->isListening());
    EXPECT_EQ(lastStatus(), "Listening for snaps.");
}

TEST_F(SnapListenerThreaded, PermissionAnswerAfterSwitchingOffIsIgnored) {
    desktop.microphone().setAuthorization(MicrophoneAuthorization::notDetermined);
    listener->setEnabled(true);
    listener->setEnabled(false);
    desktop.microphone().answerAccessRequests(true);
    desktop.scheduler().runPending();
    // An answer must not turn the microphone on once the user has switched listening off.
    EXPECT_EQ(desktop.microphone().startCount(), 0);
    EXPECT_EQ(lastStatus(), std::nullopt);
}

TEST_F(SnapListenerThreaded, MissingPermissionReportsWhereToAllowIt) {
    const std::string permission(SnapListener::permissionStatus);

    desktop.microphone().setAuthorization(MicrophoneAuthorization::notDetermined);
    listener->setEnabled(true);
    // Here the user is asked and refuses, while the cases below are settled beforehand.
    desktop.microphone().answerAccessRequests(false);
    desktop.scheduler().runPending();
    EXPECT_EQ(lastStatus(), permission);

    for (auto refused : {MicrophoneAuthorization::denied, MicrophoneAuthorization::restricted}) {
        desktop.microphone().setAuthorization(refused);
        statuses.clear();
        listener->setEnabled(true);
        EXPECT_EQ(statuses, (std::vector<std::optional<std::string>>{std::nullopt, permission}));
        // A settled refusal is reported directly, without asking again.
        EXPECT_EQ(desktop.microphone().pendingAccessRequestCount(), 0u);
    }
    EXPECT_EQ(desktop.microphone().startCount(), 0);
}

TEST_F(SnapListenerThreaded, InputWithoutChannelsOrSampleRateIsNoMicrophone) {
    // The three formats lack channels, have a zero rate or have a NaN rate. NaN passes a check
    // such as rate <= 0, so it needs a test that demands a positive number.
    for (platform::AudioFormat format :
         {platform::AudioFormat{0, 48000}, platform::AudioFormat{1, 0}, platform::AudioFormat{2, std::nan("")}}) {
        desktop.microphone().setInputFormat(format);
        listener->setEnabled(true);
        EXPECT_EQ(lastStatus(), "No microphone input is available.");
        EXPECT_FALSE(listener->isListening());
    }
    // The format is checked before the start, so the classifier was not even tried.
    EXPECT_EQ(desktop.microphone().startCount(), 0);
}

TEST_F(SnapListenerThreaded, FailuresStopListeningWithTheirDescription) {
    desktop.microphone().failStart("The audio engine could not start.");
    listener->setEnabled(true);
    EXPECT_FALSE(listener->isListening());
    EXPECT_EQ(lastStatus(), "Couldn’t start snap listening: The audio engine could not start.");

    // Clears the planned failure so that the next start succeeds.
    desktop.microphone().failStart(std::nullopt);
    listener->setEnabled(true);
    // Leaves a single waiting until 0.75 s, for the analysis failure to cancel.
    hear(0.9, 0.0);
    ASSERT_EQ(desktop.microphone().failAnalysis("The analysis was interrupted."), 1u);
    desktop.scheduler().runPending();
    EXPECT_FALSE(listener->isListening());
    EXPECT_EQ(lastStatus(), "Snap listening stopped: The analysis was interrupted.");
    advance(2);
    EXPECT_TRUE(snaps.empty()) << "the failure drops the pending single";
}

} // namespace

} // namespace corvane
