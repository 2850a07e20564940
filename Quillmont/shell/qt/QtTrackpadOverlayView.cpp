/*
 * Holds a panel only between show() and hide(). Cards and mouse settings reach just the current
 * panel and are dropped while there is none, so they must follow show(). The move handler is kept
 * and given to each new panel.
 */
#include "Quillmont/shell/qt/QtTrackpadOverlayView.h"

#include "Quillmont/shell/qt/TrackpadOverlayPanel.h"

namespace corvane {

QtTrackpadOverlayView::QtTrackpadOverlayView() = default;
QtTrackpadOverlayView::~QtTrackpadOverlayView() = default;

void QtTrackpadOverlayView::show(const Rect& frame) {
    panel_ = std::make_unique<TrackpadOverlayPanel>();
    panel_->place(frame);
    // Set after place(), so the first placement can't reach the handler.
    panel_->setMoveHandler(onMove_);
    panel_->orderFront();
}

void QtTrackpadOverlayView::hide() {
    if (!panel_) return;
    panel_->orderOut();
    panel_.reset();
}

void QtTrackpadOverlayView::setIgnoresMouseEvents(bool ignores) {
    if (panel_) panel_->setIgnoresMouseEvents(ignores);
}

void QtTrackpadOverlayView::render(const TrackpadOverlayCard& card) {
    if (panel_) panel_->setCard(card);
}

void QtTrackpadOverlayView::setMoveHandler(MoveHandler handler) {
    onMove_ = std::move(handler);
    if (panel_) panel_->setMoveHandler(onMove_);
}

} // namespace corvane
