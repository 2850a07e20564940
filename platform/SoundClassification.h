#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// How the system's sound classifier is asked to analyse the microphone's audio.
struct SoundClassificationSettings {
    // The built-in classifier's version.
    int classifierVersion = 1;
    // The length of each analysis window, in seconds.
    double windowDuration = 0.5;
    // How much consecutive windows overlap (0 to below 1).
    double overlapFactor = 0.8;
    // Frames per buffer of the input tap on bus 0.
    std::uint32_t bufferSize = 1024;

    friend bool operator==(const SoundClassificationSettings&, const SoundClassificationSettings&) = default;
};

// One label of a classification result, with its confidence from 0 to 1.
struct SoundClassification {
    std::string identifier;
    double confidence = 0;

    friend bool operator==(const SoundClassification&, const SoundClassification&) = default;
};

// The classifier's result for one analysis window: the labels it heard and the start of the
// window, in seconds of the audio stream.
struct SoundClassificationResult {
    // The session (request) that produced it; see SoundClassificationSession::request().
    std::uint64_t request = 0;
    std::vector<SoundClassification> classifications;
    double timeRangeStart = 0;

    friend bool operator==(const SoundClassificationResult&, const SoundClassificationResult&) = default;
};

// A running classification of the microphone's audio: the audio engine is running with its
// input tap installed, and the analyzer holds the request. Destroying it stops the engine and
// removes the tap; no result or failure of it is delivered after that returns.
class SoundClassificationSession {
public:
    virtual ~SoundClassificationSession() = default;

    // The identity of the request; results and failures name it, so that the receiver can
    // tell the current request's results from those of one it has replaced.
    virtual std::uint64_t request() const = 0;
};

} // namespace platform

} // namespace corvane
