/*
 * Turns a stream of classifier confidences into single and double snaps. setEnabled() ends the old
 * session, settles permission and calls start(), whose observer posts each result to the
 * scheduler. There handleConfidence() counts snaps by stream time, while a delayed work item
 * reports a single when no second snap came. Late work is dropped by two checks: enableGeneration_
 * for permission answers and the session's request number for results.
 */
#include "Quillmont/input/SnapListener.h"

#include <utility>

namespace corvane {

std::shared_ptr<SnapListener> SnapListener::create(platform::Scheduler& scheduler, platform::Microphone& microphone) {
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before setEnabled() is called, or weak_from_this() would yield an empty pointer.
    return std::shared_ptr<SnapListener>(new SnapListener(scheduler, microphone));
}

SnapListener::SnapListener(platform::Scheduler& scheduler, platform::Microphone& microphone)
    : scheduler_(scheduler), microphone_(microphone) {}

SnapListener::~SnapListener() {
    if (pendingSingle_) {
        pendingSingle_->cancel();
    }
}

void SnapListener::setEnabled(bool enabled) {
    // Counted up when disabling too, so turning off while the permission question is open voids
    // its answer: enabling makes it 1, disabling makes it 2, and the answer carrying 1 is ignored.
    std::int64_t generation = ++enableGeneration_;
    stop();
    report(std::nullopt);
    if (!enabled) {
        return;
    }
    switch (microphone_.authorizationStatus()) {
    case platform::MicrophoneAuthorization::authorized:
        start();
        break;
    case platform::MicrophoneAuthorization::notDetermined: {
        // The answer arrives on another thread; it acts only for the latest setEnabled().
        std::weak_ptr<SnapListener> weak = weak_from_this();
        // Captured on its own because the listener may be gone when the answer comes; the
        // scheduler must outlive the request.
        platform::Scheduler* scheduler = &scheduler_;
        microphone_.requestAccess([weak, scheduler, generation](bool granted) {
            scheduler->post([weak, generation, granted] {
                auto self = weak.lock();
                if (!self || self->enableGeneration_ != generation) {
                    return;
                }
                if (granted) {
                    self->start();
                } else {
                    self->report(std::string(permissionStatus));
                }
            });
        });
        break;
    }
    case platform::MicrophoneAuthorization::denied:
    case platform::MicrophoneAuthorization::restricted:
        report(std::string(permissionStatus));
        break;
    }
}

void SnapListener::stop() {
    // Ending the session stops the engine and removes the input tap; it delivers nothing after.
    session_.reset();
    if (pendingSingle_) {
        pendingSingle_->cancel();
        pendingSingle_.reset();
    }
    previousSnap_.reset();
    // Without this, stopping right after a snap would leave the next session deaf until a
    // confidence below 0.3 arrived.
    armed_ = true;
}

void SnapListener::start() {
    platform::AudioFormat format = microphone_.inputFormat();
    // Written as a negated comparison so that a NaN sample rate is refused as well.
    if (format.channelCount == 0 || !(format.sampleRate > 0)) {
        report(std::string(noInputStatus));
        return;
    }

    platform::SoundClassificationSettings settings;
    settings.classifierVersion = 1;
    // With an overlap of 0.8, a new 0.5 s window begins every 0.1 s, so one snap shows up in
    // several results. The arming and echo rules in handleConfidence() keep it from counting more
    // than once.
    settings.windowDuration = 0.5;
    settings.overlapFactor = 0.8;
    settings.bufferSize = 1024;

    // Both callbacks arrive on the analysis thread: they take what they need from the result
    // and hand it to the main queue, where the listener (if it still exists) checks that the
    // result belongs to its current request.
    std::weak_ptr<SnapListener> weak = weak_from_this();
    platform::Scheduler* scheduler = &scheduler_;
    platform::Microphone::Observer observer;
    observer.onResult = [weak, scheduler](const platform::SoundClassificationResult& result) {
        // Stays 0 when the label is absent from the result, which counts as quiet and arms the
        // listener again.
        double confidence = 0;
        for (const auto& classification : result.classifications) {
            if (classification.identifier == snapLabel) {
                confidence = classification.confidence;
                break;
            }
        }
        double time = result.timeRangeStart;
        std::uint64_t request = result.request;
        scheduler->post([weak, request, confidence, time] {
            auto self = weak.lock();
            if (self && self->isCurrentRequest(request)) {
                self->handleConfidence(confidence, time);
            }
        });
    };
    observer.onFailure = [weak, scheduler](std::uint64_t request, const Error& error) {
        std::string description = error.description;
        scheduler->post([weak, request, description] {
            auto self = weak.lock();
            if (self && self->isCurrentRequest(request)) {
                // Stopped before reporting, so isListening() is already false when the status
                // callback runs.
                self->stop();
                self->report(std::string(analysisFailurePrefix) + description);
            }
        });
    };

    auto started = microphone_.startSoundClassification(settings, std::move(observer));
    if (!started.ok()) {
        stop();
        report(std::string(startFailurePrefix) + started.error().description);
        return;
    }
    session_ = std::move(started).value();
    report(std::string(listeningStatus));
}

// With no session no request is current, so results still queued when stop() ran are dropped.
bool SnapListener::isCurrentRequest(std::uint64_t request) const { return session_ && session_->request() == request; }

void SnapListener::report(std::optional<std::string> status) {
    if (onStatus) {
        onStatus(status);
    }
}

void SnapListener::handleConfidence(double confidence, double time) {
    // Between the two thresholds nothing changes. Of the confidences 0.7, 0.5, 0.8, 0.2, 0.9 only
    // 0.7 and 0.9 pass: 0.8 comes while disarmed, and 0.2 arms again.
    if (confidence < rearmThreshold) {
        armed_ = true;
    }
    if (!armed_ || !(confidence >= snapThreshold)) {
        return;
    }
    armed_ = false;

    if (previousSnap_) {
        double gap = time - *previousSnap_;
        // An echo uses up the arming but leaves previousSnap_ alone, so the window still runs from
        // the first snap. After snaps at 10.0 and 10.1, one at 10.5 has a gap of 0.5 and makes a
        // double.
        if (gap < echoInterval) {
            return;
        }
        if (gap <= doubleSnapWindow && pendingSingle_) {
            pendingSingle_->cancel();
            pendingSingle_.reset();
            // The pair is used up before the callback runs, so a third snap starts a new count
            // instead of pairing with the second.
            previousSnap_.reset();
            if (onSnap) {
                onSnap(2);
            }
            return;
        }
    }

    // A new first snap. An earlier single whose window has not run out on the main clock yet
    // is reported now, before this one starts its own window.
    if (pendingSingle_) {
        pendingSingle_->cancel();
        pendingSingle_.reset();
        if (onSnap) {
            onSnap(1);
        }
    }
    previousSnap_ = time;
    std::weak_ptr<SnapListener> weak = weak_from_this();
    pendingSingle_ = scheduler_.after(doubleSnapWindow, [weak] {
        if (auto self = weak.lock()) {
            self->deliverPendingSingle();
        }
    });
}

// Forgetting previousSnap_ closes the window, so the next snap is a first one whatever its stream
// time.
void SnapListener::deliverPendingSingle() {
    pendingSingle_.reset();
    previousSnap_.reset();
    if (onSnap) {
        onSnap(1);
    }
}

} // namespace corvane
