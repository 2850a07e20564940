#pragma once

#include "Quillmont/shell/DemoOverlayView.h"
#include "Quillmont/shell/DockPreviewView.h"
#include "Quillmont/shell/TrackpadOverlayView.h"
#include "Quillmont/windows/interaction/SnapPanels.h"

namespace corvane {

// The overlays' panels, as the application's windowing side makes them. A view left out is
// replaced by one that shows nothing: the overlays still decide everything (the replay tool and
// the tests without a display run that way). The views must outlive the overlays.
struct OverlayViews {
    DemoOverlayView* actionFeedback = nullptr;
    DemoOverlayView* demo = nullptr;
    TrackpadOverlayView* trackpad = nullptr;
    DockPreviewView* dock = nullptr;
    SnapPreviewView* placement = nullptr;
};

// Views that show nothing.
class SilentDemoOverlayView final : public DemoOverlayView {
public:
    void showBadge(const Badge&, const Rect&) override {}
    void hideBadge() override {}
    void setTrackerContacts(const std::vector<OverlayContact>&) override {}
    void showTracker(const Rect&) override {}
    void hideTracker() override {}
};

class SilentTrackpadOverlayView final : public TrackpadOverlayView {
public:
    void show(const Rect&) override {}
    void hide() override {}
    void setIgnoresMouseEvents(bool) override {}
    void render(const TrackpadOverlayCard&) override {}
    void setMoveHandler(MoveHandler) override {}
};

} // namespace corvane

namespace corvane {

class SilentDockPreviewView final : public DockPreviewView {
public:
    double fittingHeight(const DockPreviewContent&) override { return 0; }
    void show(const DockPreviewContent&, const Rect&, Handlers) override {}
    void hide() override {}
};

} // namespace corvane
