#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstddef>
#include <optional>

namespace corvane {

// The two floating panels of drag snapping, as the screen shows them: the snap preview and the
// layout palette. Neither takes the focus or the mouse; both float above normal windows on every
// desktop. The Qt side implements them as frameless windows; the headless ones below keep their
// state for the replay and for tests. Frames are in screen coordinates (origin bottom-left of
// the first screen, y up). Main thread.

// A preview's panel (SnapPreview's: drag snapping's and the window-placement preview's): a
// translucent rounded rectangle in the accent colour.
class SnapPreviewView {
public:
    virtual ~SnapPreviewView() = default;

    virtual bool isVisible() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // 0 (transparent) to 1 (as drawn).
    virtual void setAlpha(double alpha) = 0;
    // Shows the panel in front without activating this program.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
};

// The layout palette: a row of picture buttons, one for each of the palette's layouts.
class LayoutPaletteView {
public:
    virtual ~LayoutPaletteView() = default;

    virtual bool isVisible() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // The button drawn as selected, by its position in the row; none clears every highlight.
    virtual void setHighlighted(std::optional<std::size_t> button) = 0;
    // The opening slide: the content drawn `offset` points above its place (below it when
    // negative) at `opacity` (0 to 1). (0, 1) is at rest.
    virtual void setReveal(double offset, double opacity) = 0;
};

// A preview panel that is never on a screen but keeps what it was given (for the replay and
// tests).
class HeadlessSnapPreview final : public SnapPreviewView {
public:
    bool isVisible() const override { return visible_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void setAlpha(double alpha) override { alpha_ = alpha; }
    void orderFrontRegardless() override { visible_ = true; }
    void orderOut() override { visible_ = false; }

    const Rect& frame() const { return frame_; }
    double alpha() const { return alpha_; }

private:
    Rect frame_;
    double alpha_ = 1;
    bool visible_ = false;
};

// A layout palette that is never on a screen.
class HeadlessLayoutPalette final : public LayoutPaletteView {
public:
    bool isVisible() const override { return visible_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void orderFrontRegardless() override { visible_ = true; }
    void orderOut() override { visible_ = false; }
    void setHighlighted(std::optional<std::size_t> button) override { highlighted_ = button; }
    void setReveal(double offset, double opacity) override {
        revealOffset_ = offset;
        revealOpacity_ = opacity;
    }

    const Rect& frame() const { return frame_; }
    std::optional<std::size_t> highlighted() const { return highlighted_; }
    double revealOffset() const { return revealOffset_; }
    double revealOpacity() const { return revealOpacity_; }

private:
    Rect frame_;
    bool visible_ = false;
    std::optional<std::size_t> highlighted_;
    double revealOffset_ = 0;
    double revealOpacity_ = 1;
};

} // namespace corvane
