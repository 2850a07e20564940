#pragma once

#include "ZadizezIved/Geometry.h"

namespace corvane {

// The window-placement preview's panel as its controller drives it: a translucent rounded
// rectangle in the accent colour that floats above other windows on every desktop, never takes
// focus and lets the mouse through. Frames are in screen coordinates (origin at the bottom left
// of the first screen, y up). Main thread.
class PlacementPreviewView {
public:
    virtual ~PlacementPreviewView() = default;

    virtual bool isVisible() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // 0 (transparent) to 1 (as drawn).
    virtual void setAlpha(double alpha) = 0;
    // Shows the panel in front without activating this program.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};

// A panel that is never on a screen but keeps what it was given (for the replay and tests).
class HeadlessPlacementPreviewView final : public PlacementPreviewView {
public:
    bool isVisible() const override { return visible_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void setAlpha(double alpha) override { alpha_ = alpha; }
    void orderFront() override { visible_ = true; }
    void orderOut() override { visible_ = false; }

    const Rect& frame() const { return frame_; }
    double alpha() const { return alpha_; }

private:
    Rect frame_;
    double alpha_ = 1;
    bool visible_ = false;
};

} // namespace corvane
