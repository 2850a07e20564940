/*
 * Passes the demo's badge and touch contacts on to two panels made on demand. Hiding keeps a panel
 * for the next show. Contacts may arrive before showTracker(): they make the panel, but only
 * showTracker() places it and orders it front.
 */
#include "Quillmont/shell/qt/QtDemoOverlayView.h"

#include "Quillmont/shell/qt/BadgePanel.h"
#include "Quillmont/shell/qt/TouchTrackerPanel.h"

namespace corvane {

QtDemoOverlayView::QtDemoOverlayView() = default;
// Defaulted here because deleting the panels needs their full types, which the header only
// declares.
QtDemoOverlayView::~QtDemoOverlayView() = default;

void QtDemoOverlayView::showBadge(const Badge& badge, const Rect& frame) {
    if (!badge_) badge_ = std::make_unique<BadgePanel>();
    // Content and frame come first, so the badge doesn't appear with old ones.
    badge_->setBadge(badge);
    badge_->setScreenFrame(frame);
    badge_->orderFront();
}

void QtDemoOverlayView::hideBadge() {
    if (badge_) badge_->orderOut();
}

void QtDemoOverlayView::setTrackerContacts(const std::vector<OverlayContact>& contacts) {
    // Emptying a tracker that was never made needs no panel.
    if (contacts.empty() && !tracker_) return;
    ensureTracker().setContacts(contacts);
}

void QtDemoOverlayView::showTracker(const Rect& frame) {
    ensureTracker().setScreenFrame(frame);
    ensureTracker().orderFront();
}

void QtDemoOverlayView::hideTracker() {
    if (tracker_) tracker_->orderOut();
}

TouchTrackerPanel& QtDemoOverlayView::ensureTracker() {
    if (!tracker_) tracker_ = std::make_unique<TouchTrackerPanel>();
    return *tracker_;
}

} // namespace corvane
