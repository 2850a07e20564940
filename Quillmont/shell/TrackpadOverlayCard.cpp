/*
 * Turns a pipeline sample into the texts and dots of the overlay card, using only its arguments,
 * so equal input gives an equal card and the overlay can skip drawing it.
 */
#include "Quillmont/shell/TrackpadOverlayCard.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// A coordinate that is not a number counts as 0; the others are clamped to the trackpad.
double clamped(float coordinate) {
    // Tested first because std::clamp would hand a NaN back unchanged.
    if (std::isnan(coordinate)) return 0;
    return std::clamp(static_cast<double>(coordinate), 0.0, 1.0);
}

} // namespace

TrackpadOverlayCard TrackpadOverlayCard::make(const TrackpadOverlaySample& sample, double now, bool moving,
                                              const std::optional<std::string>& lastGesture) {
    TrackpadOverlayCard card;
    card.title = moving ? "Press and drag" : "Trackpad";
    card.symbol = moving ? "arrow.up.and.down.and.arrow.left.and.right" : "trackpad";

    double age = now - sample.updatedAt;
    // Contacts outlast their last update for a while, by a limit that depends on whether fingers
    // still touch; after it the card falls back to "Ready".
    bool visible = sample.isTouching ? age < touchingLinger : age < liftedLinger;
    std::size_t accepted = 0;
    if (visible) {
        for (const auto& contact : sample.contacts) {
            card.dots.push_back({clamped(contact.touch.x), clamped(contact.touch.y), contact.accepted});
            if (contact.accepted) ++accepted;
        }
    }
    card.dotOpacity = sample.isTouching ? 1.0 : 0.5;
    if (card.dots.empty()) {
        card.status = "Ready";
    } else {
        // Three dots of which two count read "2 / 3 accepted".
        card.status = std::to_string(accepted) + " / " + std::to_string(card.dots.size()) + " accepted";
        card.activeQuadrant = sample.quadrant;
    }

    // A recent pressure stage takes the footer ahead of the last gesture, which returns once the
    // stage is too old.
    bool pressureFresh = now - sample.pressureUpdatedAt < pressureLinger;
    if (pressureFresh && sample.pressureStage) {
        card.footer = "Stage " + std::to_string(*sample.pressureStage) + " · " +
                      (sample.pressureTarget ? sample.pressureTarget->title() : std::string("No target"));
        card.footerHelp = "Stage 1 is a normal click. Stage 2 is Force Click.";
    } else if (lastGesture) {
        card.footer = Gesture::titleForName(*lastGesture);
    } else {
        card.footer = "No gesture yet";
    }
    return card;
}

// Flips y, since the sample counts it upward and the surface downward. The margin keeps edge dots
// inside: x = 0 lands at dotMargin, x = 1 at the width less dotMargin.
Point TrackpadOverlayCard::dotCentre(const Dot& dot, Size surface) {
    return Point{dot.x * (surface.width - 2 * dotMargin) + dotMargin,
                 (1 - dot.y) * (surface.height - 2 * dotMargin) + dotMargin};
}

} // namespace corvane
