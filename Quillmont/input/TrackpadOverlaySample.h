#pragma once

#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Touch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// One contact of the overlay snapshot, with whether the device's recognizer counts it as a
// finger.
struct OverlayContact {
    Touch touch;
    bool accepted = false;

    friend bool operator==(const OverlayContact&, const OverlayContact&) = default;
};

// The gesture pipeline's snapshot for the trackpad and demo overlays. Readers copy the whole
// value under recognizerLock.
struct TrackpadOverlaySample {
    // The contacts of the last frame with contacts of the overlay's device, in frame order.
    std::vector<OverlayContact> contacts;
    // System uptime when the contacts or the touching flag last changed.
    double updatedAt = 0;
    bool isTouching = false;
    // The recognizer's current three-finger destination.
    std::optional<Gesture::Quadrant> quadrant;
    // Highest pressure stage reported during the current touch.
    std::optional<std::int64_t> pressureStage;
    // The force-touch gesture the pressure would fire.
    std::optional<Gesture> pressureTarget;
    // System uptime of the last pressure update.
    double pressureUpdatedAt = 0;

    // No contacts, nothing touching, no quadrant or pressure, both times 0.
    static TrackpadOverlaySample empty() { return {}; }

    friend bool operator==(const TrackpadOverlaySample&, const TrackpadOverlaySample&) = default;
};

// Per-device contact counters shown by the general settings page.
struct ContactSample {
    // First-seen order of the device, from 1; identifies the sample in a list.
    std::int64_t id = 0;
    // Most contacts the framework reported in one frame.
    std::int64_t rawPeak = 0;
    // Most contacts the recognizer accepted at once.
    std::int64_t acceptedPeak = 0;

    friend bool operator==(const ContactSample&, const ContactSample&) = default;
};

} // namespace corvane
