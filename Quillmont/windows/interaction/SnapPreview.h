#pragma once

#include "Quillmont/windows/interaction/SnapPanels.h"
#include "Quillmont/windows/interaction/Timeline.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <memory>

namespace corvane {

// The one preview of where a window will land, for drag snapping and for the window-placement
// preview alike: a translucent rounded rectangle that slides and fades to its target (a snap
// cell, a tile to swap with, an insert cell, a placement). A fresh preview grows from slightly
// inside its target while fading in; a shown one glides from where it is to the next target;
// hiding fades it out and orders it out at the end, unless a later call came in the meantime
// (its generation counter). Until given a view of its own it shows on a headless one. Main thread.
class SnapPreview {
public:
    static constexpr Seconds showDuration = 0.16;
    static constexpr Seconds hideDuration = 0.12;
    // A fresh preview starts this far inside its target on every side.
    static constexpr Points growInset = 12;
    // Below this alpha a drag preview counts as hidden and starts afresh.
    static constexpr double visibleAlpha = 0.05;

    // A preview that owns its view. `restartBelowAlpha`: a show finding the panel fainter than
    // this starts afresh from inside its target (0: only a panel off the screen does).
    explicit SnapPreview(platform::Scheduler& scheduler,
                         std::unique_ptr<SnapPreviewView> view = std::make_unique<HeadlessSnapPreview>(),
                         double restartBelowAlpha = visibleAlpha);
    // A preview on a view that someone else keeps; the view must outlive the preview.
    SnapPreview(platform::Scheduler& scheduler, SnapPreviewView& view, double restartBelowAlpha);
    SnapPreview(const SnapPreview&) = delete;
    SnapPreview& operator=(const SnapPreview&) = delete;

    // Moves the preview to a frame (screen coordinates), fading in when hidden.
    void show(const Rect& frame);
    // Fades the preview out; nothing while it is not on the screen.
    void hide();

    // Raised by every show and by every hide that starts a fade.
    std::uint64_t generation() const { return generation_; }
    // The frame and alpha last given to the view.
    const Rect& frame() const { return frame_; }
    double alpha() const { return alpha_; }
    bool isVisible() const { return view_->isVisible(); }
    SnapPreviewView& view() { return *view_; }
    // Shows the preview on another view from now on; the old one is ordered out.
    void setView(std::unique_ptr<SnapPreviewView> view);

    // The frame a fresh preview starts at: the target inset by `growInset`, or by less for a
    // target too small for that, so it never turns inside out.
    static Rect startFrame(const Rect& target);

private:
    void apply(const Rect& frame, double alpha);

    std::unique_ptr<SnapPreviewView> ownedView_;
    SnapPreviewView* view_;
    double restartBelowAlpha_;
    std::uint64_t generation_ = 0;
    Rect frame_;
    double alpha_ = 0;
    Timeline animation_;
};

} // namespace corvane
