#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/WindowCapture.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ClickView;

// The floating panels of frozen windows, as the screen shows them. The Qt side implements them
// as frameless windows that stay on top of every other window, on every desktop, without taking
// the keyboard focus (on X the mirrors go under the program's own windows and dialogs, see
// MirrorStacking); the headless ones below keep their state for the replay and for tests.
// Frames are in screen coordinates (origin bottom-left of the first screen, y up). Main thread.

// A frozen window's mirror: a live copy of the window with the round dot in its top-right corner.
class MirrorPanelView {
public:
    // The modal-panel level: above ordinary windows and floating panels.
    static constexpr int panelLevel = 8;

    virtual ~MirrorPanelView() = default;

    // Where the panel's input goes: presses, drags and scrolls on the copy to `clicks`, a press
    // on the dot to `dotClicked`.
    virtual void connect(ClickView& clicks, std::function<void()> dotClicked) = 0;
    virtual Rect frame() const = 0;
    // Moves the panel without redrawing it at once.
    virtual void setFrame(const Rect& frame) = 0;
    virtual bool isVisible() const = 0;
    // Shows the panel in front without activating this program.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    virtual int level() const = 0;
    // The pixels per point of the panel's screen; none when it is not known.
    virtual std::optional<double> backingScaleFactor() const = 0;
    // The dot's frame in the panel (origin bottom-left) and whether it shows the pin.
    virtual void setDotFrame(const Rect& frame) = 0;
    virtual void setDotPinned(bool pinned) = 0;
    // The latest captured picture, stretched over the panel.
    virtual void showFrame(std::shared_ptr<const platform::CapturedFrame> frame) = 0;
};

// The pin button: the dot alone, over the focused window's title bar.
class PinButtonView {
public:
    virtual ~PinButtonView() = default;

    // A press on the dot calls `clicked`.
    virtual void connect(std::function<void()> clicked) = 0;
    virtual Rect frame() const = 0;
    // Moves the panel and redraws it.
    virtual void setFrame(const Rect& frame) = 0;
    virtual bool isVisible() const = 0;
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // Whether the dot shows the pin (its window is frozen).
    virtual void setPinned(bool pinned) = 0;
};

// A mirror panel that is never on a screen: it keeps what it was told, and lets tests press on it.
class HeadlessMirrorPanel final : public MirrorPanelView {
public:
    void connect(ClickView& clicks, std::function<void()> dotClicked) override {
        clicks_ = &clicks;
        dotClicked_ = std::move(dotClicked);
    }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    bool isVisible() const override { return visible_; }
    void orderFrontRegardless() override { visible_ = true; }
    void orderOut() override { visible_ = false; }
    int level() const override { return panelLevel; }
    std::optional<double> backingScaleFactor() const override { return scale_; }
    void setDotFrame(const Rect& frame) override { dotFrame_ = frame; }
    void setDotPinned(bool pinned) override { dotPinned_ = pinned; }
    void showFrame(std::shared_ptr<const platform::CapturedFrame> frame) override {
        shownFrame_ = std::move(frame);
        ++framesShown_;
    }

    void setBackingScaleFactor(std::optional<double> scale) { scale_ = scale; }
    ClickView* clicks() const { return clicks_; }
    void clickDot() const {
        if (dotClicked_) dotClicked_();
    }
    const Rect& dotFrame() const { return dotFrame_; }
    bool dotPinned() const { return dotPinned_; }
    const std::shared_ptr<const platform::CapturedFrame>& shownFrame() const { return shownFrame_; }
    int framesShown() const { return framesShown_; }

private:
    ClickView* clicks_ = nullptr;
    std::function<void()> dotClicked_;
    Rect frame_;
    bool visible_ = false;
    std::optional<double> scale_;
    Rect dotFrame_;
    bool dotPinned_ = false;
    std::shared_ptr<const platform::CapturedFrame> shownFrame_;
    int framesShown_ = 0;
};

// A pin button that is never on a screen.
class HeadlessPinButtonPanel final : public PinButtonView {
public:
    void connect(std::function<void()> clicked) override { clicked_ = std::move(clicked); }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    bool isVisible() const override { return visible_; }
    void orderFrontRegardless() override { visible_ = true; }
    void orderOut() override { visible_ = false; }
    void setPinned(bool pinned) override { pinned_ = pinned; }

    void click() const {
        if (clicked_) clicked_();
    }
    bool pinned() const { return pinned_; }

private:
    std::function<void()> clicked_;
    Rect frame_;
    bool visible_ = false;
    bool pinned_ = false;
};

} // namespace corvane
