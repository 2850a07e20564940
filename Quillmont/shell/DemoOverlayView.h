#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Gesture.h"

#include <string>
#include <variant>
#include <vector>

namespace corvane {

// The action badge: the label of the action a gesture just ran.
struct ActionBadge {
    std::string title;

    friend bool operator==(const ActionBadge&, const ActionBadge&) = default;
};

// The demo badge: the gesture just recognised, with its finger count.
struct DemoBadge {
    Gesture gesture;

    friend bool operator==(const DemoBadge&, const DemoBadge&) = default;
};

using Badge = std::variant<ActionBadge, DemoBadge>;

// The two panels of a demo overlay as its controller drives them: the badge panel and the touch
// tracker, a transparent layer over a whole screen. Both float above other windows, never take
// focus and let the mouse through. Frames are in screen coordinates (origin at the bottom left
// of the first screen, y up). Main thread.
class DemoOverlayView {
public:
    virtual ~DemoOverlayView() = default;

    // Replaces the badge panel's content, gives it the frame and orders it front without
    // activating the program.
    virtual void showBadge(const Badge& badge, const Rect& frame) = 0;
    virtual void hideBadge() = 0;

    // The contacts the tracker draws (a ring and a dot each); the layer redraws.
    virtual void setTrackerContacts(const std::vector<OverlayContact>& contacts) = 0;
    // Gives the tracker layer the frame and orders it front without activating the program.
    virtual void showTracker(const Rect& frame) = 0;
    virtual void hideTracker() = 0;
};

} // namespace corvane
