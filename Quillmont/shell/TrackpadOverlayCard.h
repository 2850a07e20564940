#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Units.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// What the trackpad overlay's card shows at one moment, decided from the pipeline's overlay
// sample, the time and two settings: a header with a title and a status, the trackpad surface
// with its quadrant grid and one dot per visible contact, and a footer with the force-click
// stage or the last gesture. The widget only lays it out.
struct TrackpadOverlayCard {
    // One visible contact: its trackpad coordinates clamped to 0...1 (y = 0 the near edge).
    struct Dot {
        double x = 0;
        double y = 0;
        bool accepted = false;

        friend bool operator==(const Dot&, const Dot&) = default;
    };

    // Contacts stay visible this long after the sample's last update while fingers rest, and
    // this long once they lifted.
    static constexpr Seconds touchingLinger = 0.75;
    static constexpr Seconds liftedLinger = 0.2;
    // A force-click stage is shown this long after its last update.
    static constexpr Seconds pressureLinger = 1.0;
    // The dots keep this far from the surface's edges.
    static constexpr Points dotMargin = 10;
    static constexpr Points dotDiameter = 14;

    std::string title;
    std::string symbol;
    std::string status;
    std::vector<Dot> dots;
    // 1 while fingers rest, 0.5 once they lifted.
    double dotOpacity = 1.0;
    std::optional<Gesture::Quadrant> activeQuadrant;
    std::string footer;
    // The footer's help tag, while it shows a force-click stage.
    std::optional<std::string> footerHelp;

    // The card for a sample at the given system uptime. `moving`: the user may drag the card.
    static TrackpadOverlayCard make(const TrackpadOverlaySample& sample, double now, bool moving,
                                    const std::optional<std::string>& lastGesture);
    // A dot's centre on a surface of the given size, from the surface's top-left corner (the
    // trackpad's near edge at the bottom).
    static Point dotCentre(const Dot& dot, Size surface);

    friend bool operator==(const TrackpadOverlayCard&, const TrackpadOverlayCard&) = default;
};

} // namespace corvane
