#pragma once

#include "Quillmont/actions/Action.h"
#include "ZadizezIved/Gesture.h"

#include <optional>

namespace corvane {

class Store;

// The window-placement preview as the gesture pipeline and the option derivation use it: while
// three fingers rest and the gesture they would fire is assigned one of the window manager's
// placement shortcuts, it shows where the focused window will land. Main thread only.
class WindowPlacementPreview {
public:
    // The placement a shortcut stands for.
    struct Placement {
        enum class Kind { quadrant, half, maximize, fullScreen, center };
        Kind kind = Kind::maximize;
        // For `quadrant` only.
        Gesture::Quadrant quadrant = Gesture::Quadrant::upperLeft;
        // For `half` only: the side of the screen.
        Gesture::Direction side = Gesture::Direction::left;

        friend bool operator==(const Placement&, const Placement&) = default;
    };

    virtual ~WindowPlacementPreview() = default;

    // Shows, moves or hides the preview for the pending three-finger gesture (none hides it).
    virtual void update(const std::optional<Gesture>& gesture, Store& store) = 0;
    // Fades the preview out; nothing while hidden.
    virtual void hide() = 0;
    // The placement that an action's shortcut stands for, or none.
    virtual std::optional<Placement> placement(const std::optional<Action>& action) const = 0;
};

} // namespace corvane
