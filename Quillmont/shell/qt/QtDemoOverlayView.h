#pragma once

#include "Quillmont/shell/DemoOverlayView.h"

#include <memory>

namespace corvane {

class BadgePanel;
class TouchTrackerPanel;

// A demo overlay's two panels on Qt, each made the first time it is needed and kept. Main
// thread.
class QtDemoOverlayView final : public DemoOverlayView {
public:
    QtDemoOverlayView();
    ~QtDemoOverlayView() override;

    void showBadge(const Badge& badge, const Rect& frame) override;
    void hideBadge() override;
    void setTrackerContacts(const std::vector<OverlayContact>& contacts) override;
    void showTracker(const Rect& frame) override;
    void hideTracker() override;

    // None until first shown.
    BadgePanel* badgePanel() const { return badge_.get(); }
    TouchTrackerPanel* trackerPanel() const { return tracker_.get(); }

private:
    TouchTrackerPanel& ensureTracker();

    std::unique_ptr<BadgePanel> badge_;
    std::unique_ptr<TouchTrackerPanel> tracker_;
};

} // namespace corvane
