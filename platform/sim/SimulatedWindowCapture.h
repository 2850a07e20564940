#pragma once

#include "platform/WindowCapture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// Window capture on the simulated desktop. A start answers on the main queue after
// `startDelay` seconds (0: the next turn of the queue); a running stream delivers a frame of its
// window's pixel size through the main queue every 1/30 s. The capturable windows and start
// failures are set by tests (the Screen Recording permission is the desktop's); streams started,
// running and stopped are recorded.
class SimulatedWindowCapture final : public WindowCapture {
public:
    static constexpr double frameInterval = 1.0 / 30;

    struct Stream {
        StreamID id = 0;
        std::uint32_t windowNumber = 0;
        int pixelWidth = 0;
        int pixelHeight = 0;
        int framesDelivered = 0;
    };

    explicit SimulatedWindowCapture(SimulatedDesktop& desktop) : desktop_(desktop) {}
    ~SimulatedWindowCapture() override;

    void startStream(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, FrameHandler frames,
                     StartCompletion completion) override;
    void stopStream(StreamID stream, std::function<void()> completion) override;

    // Failures: the capturable-window list cannot be had; the window is not capturable; the
    // next start fails with this description.
    void setContentAvailable(bool available) { contentAvailable_ = available; }
    void setCapturable(std::uint32_t windowNumber, bool capturable);
    void failNextStart(std::string description) { nextFailure_ = std::move(description); }
    // How long starts take to answer.
    void setStartDelay(double seconds) { startDelay_ = seconds; }

    // Records.
    int startRequestCount() const { return startRequests_; }
    int stopRequestCount() const { return stopRequests_; }
    // The streams running now, by id.
    std::map<StreamID, Stream> runningStreams() const;
    std::optional<Stream> runningStream(std::uint32_t windowNumber) const;

private:
    struct Running;

    SimulatedDesktop& desktop_;
    bool contentAvailable_ = true;
    std::set<std::uint32_t> uncapturable_;
    std::optional<std::string> nextFailure_;
    double startDelay_ = 0;
    int startRequests_ = 0;
    int stopRequests_ = 0;
    StreamID nextStream_ = 1;
    std::map<StreamID, std::shared_ptr<Running>> running_;
    // Held weakly by answers still on the queue.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::sim

} // namespace corvane
