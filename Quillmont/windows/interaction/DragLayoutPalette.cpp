/*
 * Places, reveals and hit-tests the layout palette shown during a drag. show() works out the panel
 * frame and keeps it, and selection() later subtracts that frame's origin from the pointer to find
 * the button, so hit-testing depends on the last show(). The reveal animation and the highlight
 * both go through the one owned view, which hide() leaves fully revealed and without a highlight.
 */
#include "Quillmont/windows/interaction/DragLayoutPalette.h"

#include <algorithm>
#include <utility>

namespace corvane {

DragLayoutPalette::DragLayoutPalette(platform::Scheduler& scheduler, std::unique_ptr<LayoutPaletteView> view,
                                     ReduceMotion reduceMotion)
    : view_(std::move(view)), reduceMotion_(std::move(reduceMotion)), reveal_(scheduler) {}

void DragLayoutPalette::setView(std::unique_ptr<LayoutPaletteView> view) {
    hide();
    // hide() returns early for a closed palette, so the old view is ordered out here in either
    // case before it is replaced.
    view_->orderOut();
    view_ = view ? std::move(view) : std::make_unique<HeadlessLayoutPalette>();
    highlighted_.reset();
}

Rect DragLayoutPalette::buttonFrame(std::size_t index) {
    return Rect(Point{sideMargin + buttonStride * static_cast<double>(index), bottomMargin}, buttonSize);
}

// Needs 60 + 16 points under the pointer plus the 8-point margin: with minY 0, a pointer at y 84
// hangs the palette below, one at 83 puts it above.
bool DragLayoutPalette::hangsBelow(Point pointer, const Rect& visibleFrame) {
    return pointer.y - panelSize.height - pointerGap >= visibleFrame.minY() + screenMargin;
}

Rect DragLayoutPalette::placement(Point pointer, const Rect& visibleFrame) {
    const double w = panelSize.width;
    const double h = panelSize.height;
    // The right margin wins when the frame is too narrow for both.
    double x = std::min(std::max(pointer.x - w / 2, visibleFrame.minX() + screenMargin),
                        visibleFrame.maxX() - w - screenMargin);
    double y = hangsBelow(pointer, visibleFrame)
                   ? pointer.y - h - pointerGap
                   : std::min(pointer.y + pointerGap, visibleFrame.maxY() - h - screenMargin);
    return Rect(Point{x, y}, panelSize);
}

void DragLayoutPalette::show(Point near, const Rect& in) {
    anchor_ = near;
    frame_ = placement(near, in);
    view_->setFrame(frame_);
    if (reduceMotion_ && reduceMotion_()) {
        // A reveal still running from an earlier show() would overwrite the final state set next.
        reveal_.stop();
        view_->setReveal(0, 1);
    } else {
        // From the pointer's side: 8 points up when the palette hangs below it, down when above.
        double offset = hangsBelow(near, in) ? revealOffset : -revealOffset;
        view_->setReveal(offset, 0);
        reveal_.run(revealDuration, Timeline::Easing::easeOut, [this, offset](double progress) {
            view_->setReveal(Timeline::interpolate(offset, 0, progress), progress);
        });
    }
    isPresented_ = true;
    view_->orderFrontRegardless();
}

void DragLayoutPalette::hide() {
    if (!isPresented_) return;
    isPresented_ = false;
    reveal_.stop();
    view_->orderOut();
    view_->setReveal(0, 1);
    highlight(std::nullopt);
}

std::optional<LentoraAction> DragLayoutPalette::selection(Point at) {
    if (!isPresented_ || !view_->isVisible()) return std::nullopt;
    Point local{at.x - frame_.minX(), at.y - frame_.minY()};
    std::optional<std::size_t> hit;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (buttonFrame(i).contains(local)) hit = i;
    }
    highlight(hit);
    if (!hit) return std::nullopt;
    return actions[*hit];
}

void DragLayoutPalette::highlight(std::optional<std::size_t> button) {
    // selection() comes here on each hit test, so the view hears only of changes.
    if (highlighted_ == button) return;
    highlighted_ = button;
    view_->setHighlighted(button);
}

} // namespace corvane
