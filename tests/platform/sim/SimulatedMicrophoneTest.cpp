/*
 * Checks the simulated microphone, whose answers arrive on threads other than the caller's: access
 * decisions, classifier results and analysis failures. A test scripts an answer and then compares
 * what the callbacks stored. Those comparisons follow the scripting call directly, so they depend
 * on delivery being finished when that call returns. A classification session runs until its
 * handle is destroyed or its analysis fails, and starting again gives a new request number.
 */
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

using platform::MicrophoneAuthorization;
using platform::SoundClassificationResult;
using platform::SoundClassificationSession;
using platform::SoundClassificationSettings;
using platform::sim::SimulatedMicrophone;

namespace {

// What the observer heard, and on which threads; written from the worker threads.
struct Heard {
    // Guards the fields below, which the callbacks write and the test reads.
    std::mutex mutex;
    std::vector<SoundClassificationResult> results;
    std::vector<std::pair<std::uint64_t, std::string>> failures;
    // Stays true once a callback has run on the test's thread, so one check covers the calls
    // before it.
    bool onTestThread = false;

    // Call this on the test's own thread, whose id is taken here for the later comparison. The
    // callbacks keep a pointer to this object, so it must outlive the sessions given the observer.
    platform::Microphone::Observer observer() {
        auto test = std::this_thread::get_id();
        return {[this, test](const SoundClassificationResult& result) {
                    std::lock_guard guard(mutex);
                    onTestThread = onTestThread || std::this_thread::get_id() == test;
                    results.push_back(result);
                },
                [this, test](std::uint64_t request, const Error& error) {
                    std::lock_guard guard(mutex);
                    onTestThread = onTestThread || std::this_thread::get_id() == test;
                    failures.emplace_back(request, error.description);
                }};
    }
};

} // namespace

TEST(SimulatedMicrophoneThreaded, AccessRequestsWaitForTheUsersAnswerWhichArrivesOffTheMainThread) {
    SimulatedMicrophone microphone;
    EXPECT_EQ(microphone.authorizationStatus(), MicrophoneAuthorization::notDetermined);
    std::mutex mutex;
    std::vector<bool> answers;
    bool onTestThread = false;
    auto test = std::this_thread::get_id();
    auto completion = [&](bool granted) {
        std::lock_guard guard(mutex);
        answers.push_back(granted);
        onTestThread = onTestThread || std::this_thread::get_id() == test;
    };
    microphone.requestAccess(completion);
    microphone.requestAccess(completion);
    // While the user has not decided, requests queue up; the one answer below settles both of
    // them.
    EXPECT_EQ(microphone.pendingAccessRequestCount(), 2u);
    EXPECT_TRUE(answers.empty());

    microphone.answerAccessRequests(false);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(microphone.authorizationStatus(), MicrophoneAuthorization::denied);
    EXPECT_EQ(microphone.pendingAccessRequestCount(), 0u);

    // Once decided, a request is answered at once without asking.
    microphone.setAuthorization(MicrophoneAuthorization::authorized);
    microphone.requestAccess(completion);
    EXPECT_EQ(answers.back(), true);
    EXPECT_FALSE(onTestThread);
}

TEST(SimulatedMicrophoneThreaded, ScriptedClassifierResultsReachRunningSessionsOnly) {
    SimulatedMicrophone microphone;
    Heard heard;
    SoundClassificationSettings settings;
    auto started = microphone.startSoundClassification(settings, heard.observer());
    ASSERT_TRUE(started.ok());
    // The handle owns the session: resetting it is what stops the classification.
    std::unique_ptr<SoundClassificationSession> session = std::move(started).value();
    EXPECT_EQ(microphone.runningSessionSettings(), std::vector<SoundClassificationSettings>{settings});

    // The return value is the number of sessions reached, 1 here and 0 once no session runs.
    EXPECT_EQ(microphone.classify("finger_snapping", 0.7, 1.25), 1u);
    {
        // The inner scope releases the mutex before the next delivery. A callback on a worker
        // thread takes the same mutex and would wait for as long as the test held it.
        std::lock_guard guard(heard.mutex);
        ASSERT_EQ(heard.results.size(), 1u);
        EXPECT_EQ(heard.results[0].request, session->request());
        EXPECT_EQ(heard.results[0].timeRangeStart, 1.25);
        ASSERT_EQ(heard.results[0].classifications.size(), 1u);
        EXPECT_EQ(heard.results[0].classifications[0].identifier, "finger_snapping");
        EXPECT_EQ(heard.results[0].classifications[0].confidence, 0.7);
        EXPECT_FALSE(heard.onTestThread);
    }

    // A restarted classification is a new request; the stopped one hears nothing more.
    std::uint64_t first = session->request();
    session.reset();
    EXPECT_EQ(microphone.classify("finger_snapping", 0.9, 2), 0u);
    session = std::move(microphone.startSoundClassification(settings, heard.observer())).value();
    EXPECT_NE(session->request(), first);

    // A failure ends the session although its handle still exists. The handle keeps answering its
    // request number, which is compared with the reported one below.
    EXPECT_EQ(microphone.failAnalysis("The operation couldn\u2019t be completed."), 1u);
    EXPECT_EQ(microphone.runningSessionCount(), 0u);
    EXPECT_EQ(microphone.classify("finger_snapping", 0.9, 3), 0u);
    std::lock_guard guard(heard.mutex);
    // The one result is from the first session; the classifications at 2 and 3 found nothing
    // running.
    EXPECT_EQ(heard.results.size(), 1u);
    ASSERT_EQ(heard.failures.size(), 1u);
    EXPECT_EQ(heard.failures[0].first, session->request());
    EXPECT_EQ(heard.failures[0].second, "The operation couldn\u2019t be completed.");
}

TEST(SimulatedMicrophone, StartingFailsWithAnInjectedReasonOrWithoutUsableInput) {
    SimulatedMicrophone microphone;
    Heard heard;
    microphone.failStart("The audio engine could not start.");
    auto failed = microphone.startSoundClassification({}, heard.observer());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description, "The audio engine could not start.");

    // Clears the injected reason, so the next failure can come from the input format alone.
    microphone.failStart(std::nullopt);
    microphone.setInputFormat({0, 48000});
    EXPECT_FALSE(microphone.startSoundClassification({}, heard.observer()).ok());
    EXPECT_EQ(microphone.runningSessionCount(), 0u);
    // Failed attempts count as starts too.
    EXPECT_EQ(microphone.startCount(), 2);
}

} // namespace corvane
