/*
 * Plays a microphone without audio: a start hands the caller a session object and keeps a weak
 * reference to the state they share, and classify() and failAnalysis() call the observers of the
 * states still running. Destroying the session ends its run, since the caller's session holds the
 * sole lasting reference. Access requests queue while the permission is undetermined and are
 * otherwise answered from the current status.
 */
#include "platform/sim/SimulatedMicrophone.h"

#include "platform/sim/WorkerThread.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

struct SimulatedMicrophone::SessionState {
    std::uint64_t request = 0;
    SoundClassificationSettings settings;
    Observer observer;
    // False once the session was stopped or its analysis failed.
    bool running = true;
};

class SimulatedMicrophone::Session final : public SoundClassificationSession {
public:
    explicit Session(std::shared_ptr<SessionState> state) : state_(std::move(state)) {}
    // A running() snapshot may still hold the state after the session is gone, so expiry alone
    // would not show that it stopped.
    ~Session() override { state_->running = false; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::uint64_t request() const override { return state_->request; }

private:
    std::shared_ptr<SessionState> state_;
};

SimulatedMicrophone::SimulatedMicrophone() = default;

SimulatedMicrophone::~SimulatedMicrophone() = default;

MicrophoneAuthorization SimulatedMicrophone::authorizationStatus() { return authorization_; }

void SimulatedMicrophone::requestAccess(std::function<void(bool granted)> completion) {
    // An empty std::function would throw when called; replacing it lets the paths below call it
    // unconditionally.
    if (!completion) {
        completion = [](bool) {};
    }
    if (authorization_ == MicrophoneAuthorization::notDetermined) {
        pendingRequests_.push_back(std::move(completion));
        return;
    }
    bool granted = authorization_ == MicrophoneAuthorization::authorized;
    runOnWorkerThread([&] { completion(granted); });
}

void SimulatedMicrophone::answerAccessRequests(bool granted) {
    // Set before the completions run, so a request made from one of them is answered from the new
    // status instead of being queued.
    authorization_ = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
    auto waiting = std::move(pendingRequests_);
    pendingRequests_.clear();
    for (auto& completion : waiting) {
        runOnWorkerThread([&] { completion(granted); });
    }
}

AudioFormat SimulatedMicrophone::inputFormat() { return format_; }

Result<std::unique_ptr<SoundClassificationSession>> SimulatedMicrophone::startSoundClassification(
    const SoundClassificationSettings& settings, Observer observer) {
    // Counts attempts, failed ones too. Request numbers are taken only by successful starts, so a
    // success, a failure and a success give requests 1 and 2 with a count of 3.
    ++starts_;
    if (startFailure_) {
        return Error{*startFailure_};
    }
    // The negated comparison also refuses a rate that is NaN.
    if (format_.channelCount == 0 || !(format_.sampleRate > 0)) {
        return Error{"The input format has no channels or no sample rate."};
    }
    auto state = std::make_shared<SessionState>();
    state->request = nextRequest_++;
    state->settings = settings;
    state->observer = std::move(observer);
    // Drops states whose sessions are gone, so the list does not keep growing with each restart.
    std::erase_if(sessions_, [](const auto& session) { return session.expired(); });
    sessions_.push_back(state);
    return std::unique_ptr<SoundClassificationSession>(std::make_unique<Session>(std::move(state)));
}

// The returned shared pointers keep each state alive while a handler runs, even if that handler
// destroys its session.
std::vector<std::shared_ptr<SimulatedMicrophone::SessionState>> SimulatedMicrophone::running() const {
    std::vector<std::shared_ptr<SessionState>> found;
    for (const auto& weak : sessions_) {
        if (auto session = weak.lock(); session && session->running) {
            found.push_back(std::move(session));
        }
    }
    return found;
}

std::size_t SimulatedMicrophone::runningSessionCount() const { return running().size(); }

std::vector<SoundClassificationSettings> SimulatedMicrophone::runningSessionSettings() const {
    std::vector<SoundClassificationSettings> settings;
    for (const auto& session : running()) {
        settings.push_back(session->settings);
    }
    return settings;
}

std::size_t SimulatedMicrophone::classify(const std::string& label, double confidence, double streamTime) {
    return classify({SoundClassification{label, confidence}}, streamTime);
}

std::size_t SimulatedMicrophone::classify(std::vector<SoundClassification> classifications, double streamTime) {
    auto sessions = running();
    for (const auto& session : sessions) {
        SoundClassificationResult result{session->request, classifications, streamTime};
        auto onResult = session->observer.onResult;
        if (onResult) {
            runOnWorkerThread([&] { onResult(result); });
        }
    }
    return sessions.size();
}

std::size_t SimulatedMicrophone::failAnalysis(const std::string& description) {
    auto sessions = running();
    for (const auto& session : sessions) {
        // Cleared before the handler is called, so a classify() from within it no longer reaches
        // this session.
        session->running = false;
        auto onFailure = session->observer.onFailure;
        std::uint64_t request = session->request;
        if (onFailure) {
            runOnWorkerThread([&] { onFailure(request, Error{description}); });
        }
    }
    return sessions.size();
}

} // namespace platform::sim

} // namespace corvane
