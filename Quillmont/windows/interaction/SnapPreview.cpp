#include "Quillmont/windows/interaction/SnapPreview.h"

#include <algorithm>
#include <utility>

namespace corvane {

SnapPreview::SnapPreview(platform::Scheduler& scheduler, std::unique_ptr<SnapPreviewView> view)
    : scheduler_(scheduler), view_(std::move(view)), animation_(scheduler) {}

void SnapPreview::setView(std::unique_ptr<SnapPreviewView> view) {
    animation_.stop();
    // A fade still pending belongs to the old view.
    ++generation_;
    view_->orderOut();
    view_ = view ? std::move(view) : std::make_unique<HeadlessSnapPreview>();
    alpha_ = 0;
}

Rect SnapPreview::startFrame(const Rect& target) {
    Rect frame = target.standardized();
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
    if (!view_->isVisible() || alpha_ < visibleAlpha) {
        apply(startFrame(frame), 0);
        view_->orderFrontRegardless();
    }
    Rect from = frame_;
    double fromAlpha = alpha_;
    animation_.run(showDuration, Timeline::Easing::easeOut, [this, from, fromAlpha, frame](double progress) {
        apply(Timeline::interpolate(from, frame, progress), Timeline::interpolate(fromAlpha, 1, progress));
    });
}

void SnapPreview::hide() {
    if (!view_->isVisible()) return;
    std::uint64_t generation = ++generation_;
    double fromAlpha = alpha_;
    animation_.run(hideDuration, Timeline::Easing::linear, [this, fromAlpha](double progress) {
        apply(frame_, Timeline::interpolate(fromAlpha, 0, progress));
    });
    // A show during the fade keeps the panel on the screen.
    scheduler_.after(hideDuration, lifetime_.guard([generation](SnapPreview& preview) {
        if (preview.generation_ == generation) preview.view_->orderOut();
    }));
}

} // namespace corvane
