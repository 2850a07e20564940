#pragma once

#include "platform/Microphone.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The microphone of the simulated desktop. Its permission starts undetermined; access requests
// wait until the test answers them as the user would. Sound classification runs as long as
// its session lives; the test plays the classifier's part with classify(), whose results
// reach every running session's observer on a worker thread, as the system's analysis queue
// delivers them. Starting can be made to fail, and a running analysis can fail.
class SimulatedMicrophone final : public Microphone {
public:
    SimulatedMicrophone();
    ~SimulatedMicrophone() override;
    SimulatedMicrophone(const SimulatedMicrophone&) = delete;
    SimulatedMicrophone& operator=(const SimulatedMicrophone&) = delete;

    MicrophoneAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;
    AudioFormat inputFormat() override;
    Result<std::unique_ptr<SoundClassificationSession>> startSoundClassification(
        const SoundClassificationSettings& settings, Observer observer) override;

    void setAuthorization(MicrophoneAuthorization status) { authorization_ = status; }
    // Requests made while undetermined, not answered yet.
    std::size_t pendingAccessRequestCount() const { return pendingRequests_.size(); }
    // The user answers the prompt: the status becomes authorized or denied and every waiting
    // request hears the answer, each on a worker thread.
    void answerAccessRequests(bool granted);

    // Default: one channel at 48 kHz.
    void setInputFormat(AudioFormat format) { format_ = format; }
    // From now on starting fails with the description (none: starts succeed again).
    void failStart(std::optional<std::string> description) { startFailure_ = std::move(description); }

    // Sessions running now, and the settings each was started with.
    std::size_t runningSessionCount() const;
    std::vector<SoundClassificationSettings> runningSessionSettings() const;
    int startCount() const { return starts_; }

    // The classifier's result for one window starting at the stream time: one label with its
    // confidence. Returns how many sessions received it.
    std::size_t classify(const std::string& label, double confidence, double streamTime);
    std::size_t classify(std::vector<SoundClassification> classifications, double streamTime);
    // The running analyses fail with the description; their sessions produce nothing more.
    std::size_t failAnalysis(const std::string& description);

private:
    struct SessionState;
    class Session;

    std::vector<std::shared_ptr<SessionState>> running() const;

    MicrophoneAuthorization authorization_ = MicrophoneAuthorization::notDetermined;
    std::vector<std::function<void(bool)>> pendingRequests_;
    AudioFormat format_{1, 48000};
    std::optional<std::string> startFailure_;
    int starts_ = 0;
    std::uint64_t nextRequest_ = 1;
    std::vector<std::weak_ptr<SessionState>> sessions_;
};

} // namespace platform::sim

} // namespace corvane
