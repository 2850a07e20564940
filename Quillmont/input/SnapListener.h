#pragma once

#include "ZadizezIved/Units.h"
#include "platform/Microphone.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Hears finger snaps through the microphone with the system's sound classifier and reports a
// single or a double snap. It knows nothing of gestures or the store: the application wires
// onSnap (1 or 2) and onStatus (a status text, or none) and switches listening with
// setEnabled().
//
// Audio is analysed off the main thread; each classifier result hops to the main queue, where
// snaps are counted. Everything but the classifier's callbacks runs on the main thread. Results
// of a request that has since been replaced, and permission answers for an earlier
// setEnabled(), are recognized and ignored.
class SnapListener : public std::enable_shared_from_this<SnapListener> {
public:
    using SnapCallback = std::function<void(int count)>;
    using StatusCallback = std::function<void(const std::optional<std::string>& status)>;

    // The classifier label whose confidence counts.
    static constexpr std::string_view snapLabel = "finger_snapping";
    // A result at or above this confidence is a snap; the next one counts only after the
    // confidence fell below rearmThreshold.
    static constexpr double snapThreshold = 0.65;
    static constexpr double rearmThreshold = 0.3;
    // Snaps closer than this (stream time) are the same snap heard twice.
    static constexpr Seconds echoInterval = 0.2;
    // A second snap within this (stream time) makes a double snap; a single snap is reported
    // this long (main-queue time) after it when none came.
    static constexpr Seconds doubleSnapWindow = 0.75;

    static constexpr std::string_view permissionStatus =
        "Allow Corvane under System Settings → Privacy & Security → Microphone, then turn snap listening back on.";
    static constexpr std::string_view noInputStatus = "No microphone input is available.";
    static constexpr std::string_view listeningStatus = "Listening for snaps.";
    static constexpr std::string_view startFailurePrefix = "Couldn’t start snap listening: ";
    static constexpr std::string_view analysisFailurePrefix = "Snap listening stopped: ";

    // Callbacks hold the listener weakly, so it lives in a shared pointer.
    static std::shared_ptr<SnapListener> create(platform::Scheduler& scheduler, platform::Microphone& microphone);
    ~SnapListener();
    SnapListener(const SnapListener&) = delete;
    SnapListener& operator=(const SnapListener&) = delete;

    SnapCallback onSnap;
    StatusCallback onStatus;

    // Stops whatever runs, clears the status and, when `enabled`, starts listening (asking for
    // microphone access first when the user has not answered yet). Main thread.
    void setEnabled(bool enabled);

    // Whether the microphone is being analysed now.
    bool isListening() const { return session_ != nullptr; }

private:
    SnapListener(platform::Scheduler& scheduler, platform::Microphone& microphone);

    void stop();
    void start();
    void report(std::optional<std::string> status);
    void handleConfidence(double confidence, double time);
    void deliverPendingSingle();
    bool isCurrentRequest(std::uint64_t request) const;

    platform::Scheduler& scheduler_;
    platform::Microphone& microphone_;
    // The running analysis (engine, input tap, analyzer and request); none while off.
    std::unique_ptr<platform::SoundClassificationSession> session_;
    // Increased by every setEnabled(); a permission answer for an older value is stale.
    std::int64_t enableGeneration_ = 0;
    // Delivers a single snap once the double-snap window has run out.
    std::optional<platform::WorkItem> pendingSingle_;
    // Stream time of the last counted snap.
    std::optional<double> previousSnap_;
    // A new snap may be counted.
    bool armed_ = true;
};

} // namespace corvane
