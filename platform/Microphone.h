#pragma once

#include "ZadizezIved/Result.h"
#include "platform/SoundClassification.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane {

namespace platform {

// The user's answer about the microphone.
enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// The format of the microphone input (the input node's output on bus 0).
struct AudioFormat {
    std::uint32_t channelCount = 0;
    double sampleRate = 0;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// The microphone, its permission, and the system's sound classifier fed from it.
// Calls are made on the main thread; the completion and the observer are called on threads of
// the system's choosing (the audio and analysis threads), never on the main thread, so their
// receivers hop to the main queue.
class Microphone {
public:
    struct Observer {
        std::function<void(const SoundClassificationResult& result)> onResult;
        // The analysis failed; the session produces nothing more.
        std::function<void(std::uint64_t request, const Error& error)> onFailure;
    };

    virtual ~Microphone() = default;

    virtual MicrophoneAuthorization authorizationStatus() = 0;
    // Asks the user (when undetermined) and calls the completion once with the answer.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;

    virtual AudioFormat inputFormat() = 0;

    // Creates the classification request, an analyzer for the input format holding it, installs
    // the input tap, and starts the audio engine. Fails with the system's description when any
    // step fails (nothing stays running then).
    virtual Result<std::unique_ptr<SoundClassificationSession>> startSoundClassification(
        const SoundClassificationSettings& settings, Observer observer) = 0;
};

} // namespace platform

} // namespace corvane
