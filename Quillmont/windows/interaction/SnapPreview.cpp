/*
 * Grows and fades a preview panel in, and fades it out, on a view that is either owned or
 * borrowed. Each animation step goes through apply(), which records frame and alpha, so a later
 * show() or hide() starts from what is on the screen. A generation count, raised by both, keeps an
 * overtaken fade from hiding the panel.
 */
#include "Quillmont/windows/interaction/SnapPreview.h"

#include <algorithm>
#include <utility>

namespace corvane {

SnapPreview::SnapPreview(platform::Scheduler& scheduler, std::unique_ptr<SnapPreviewView> view,
                         double restartBelowAlpha)
    : ownedView_(view ? std::move(view) : std::make_unique<HeadlessSnapPreview>()),
      view_(ownedView_.get()),
      restartBelowAlpha_(restartBelowAlpha),
      animation_(scheduler) {}

SnapPreview::SnapPreview(platform::Scheduler& scheduler, SnapPreviewView& view, double restartBelowAlpha)
    : view_(&view), restartBelowAlpha_(restartBelowAlpha), animation_(scheduler) {}

void SnapPreview::setView(std::unique_ptr<SnapPreviewView> view) {
    // A fade still running belongs to the old view.
    animation_.stop();
    // With the count raised, the ending of an earlier hide() no longer matches.
    ++generation_;
    view_->orderOut();
    ownedView_ = view ? std::move(view) : std::make_unique<HeadlessSnapPreview>();
    view_ = ownedView_.get();
    alpha_ = 0;
}

Rect SnapPreview::startFrame(const Rect& target) {
    Rect frame = target.standardized();
    // Capped at half the size so the inset cannot turn the frame inside out: a frame 10 wide loses
    // at most 5 on each side.
    double dx = std::min(growInset, frame.width() / 2);
    double dy = std::min(growInset, frame.height() / 2);
    return frame.insetBy(dx, dy);
}

void SnapPreview::apply(const Rect& frame, double alpha) {
    frame_ = frame;
    alpha_ = alpha;
    view_->setFrame(frame);
    view_->setAlpha(alpha);
}

void SnapPreview::show(const Rect& frame) {
    ++generation_;
    // A panel fainter than the limit starts again from the small frame, as a hidden one does.
    if (!view_->isVisible() || alpha_ < restartBelowAlpha_) {
        apply(startFrame(frame), 0);
        view_->orderFrontRegardless();
    }
    // A panel still on the screen (fading out, say) glides on from where it is.
    Rect from = frame_;
    double fromAlpha = alpha_;
    animation_.run(showDuration, Timeline::Easing::easeOut, [this, from, fromAlpha, frame](double progress) {
        apply(Timeline::interpolate(from, frame, progress), Timeline::interpolate(fromAlpha, 1, progress));
    });
}

void SnapPreview::hide() {
    if (!view_->isVisible()) return;
    std::uint64_t generation = ++generation_;
    // Starting from the current alpha avoids a jump when the panel was still fading in.
    double fromAlpha = alpha_;
    animation_.run(
        hideDuration, Timeline::Easing::linear,
        [this, fromAlpha](double progress) { apply(frame_, Timeline::interpolate(fromAlpha, 0, progress)); },
        [this, generation] {
            // A show during the fade keeps the panel on the screen.
            if (generation_ == generation) view_->orderOut();
        });
}

} // namespace corvane
