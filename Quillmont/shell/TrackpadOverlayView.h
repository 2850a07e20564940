#pragma once

#include "Quillmont/shell/TrackpadOverlayCard.h"
#include "ZadizezIved/Geometry.h"

#include <functional>

namespace corvane {

// The trackpad overlay's panel as its controller drives it. Frames and origins are in screen
// coordinates (origin at the bottom left of the first screen, y up). Main thread.
class TrackpadOverlayView {
public:
    // Called with the panel's new origin each time the user drags it.
    using MoveHandler = std::function<void(Point origin)>;

    virtual ~TrackpadOverlayView() = default;

    // Builds a new panel with the frame, ignoring the mouse, and orders it front without
    // activating the program.
    virtual void show(const Rect& frame) = 0;
    // Orders the panel out and releases it.
    virtual void hide() = 0;
    // While the panel does not ignore the mouse, the user can drag it.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // Draws the card.
    virtual void render(const TrackpadOverlayCard& card) = 0;
    virtual void setMoveHandler(MoveHandler handler) = 0;
};

} // namespace corvane
