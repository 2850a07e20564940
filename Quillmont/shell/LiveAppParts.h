#pragma once

#include "Quillmont/actions/DockPinch.h"
#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/input/PipelineHost.h"
#include "Quillmont/input/PipelineResetSteps.h"
#include "Quillmont/input/TrackpadDevices.h"
#include "Quillmont/shell/AppParts.h"
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "Quillmont/shell/DockHoverPreview.h"
#include "Quillmont/shell/OverlayViews.h"
#include "Quillmont/shell/QuadrantWindowPreview.h"
#include "Quillmont/shell/TrackpadOverlay.h"

#include <memory>

namespace corvane {

class AutomaticTrackpadSwitching;
class ForceClick;
class GestureInput;
class GesturePipeline;
class SnapListener;
class Store;
class TypingPause;

namespace platform {
struct Services;
}

// The program's own controllers behind the application delegate: the finger-snap listener, the
// typing pause, force click, the trackpad devices, the option sets, the synthetic Dock pinch and the
// window-placement preview, and the overlays on the given views. It also carries out the steps that follow every
// pipeline reset, and is where the gesture pipeline delivers its frames' results while it lives. Main thread.
class LiveAppParts final : public AppParts, public PipelineResetSteps, public PipelineHost {
public:
    LiveAppParts(const platform::Services& services, Store& store, GestureInput& input, const OverlayViews& views = {});
    ~LiveAppParts() override;
    LiveAppParts(const LiveAppParts&) = delete;
    LiveAppParts& operator=(const LiveAppParts&) = delete;

    void setSnapCallbacks(SnapCallback onSnap, SnapStatusCallback onStatus) override;
    void setSnapListening(bool enabled) override;
    void startPressureMonitors() override;
    void removePressureMonitors() override;
    void refreshTrackpadDevices() override;
    void refreshTypingMonitor() override;
    void refreshGestureOptions(const std::optional<std::string>& profile, bool restoresDesktop) override;
    std::optional<std::string> cachedGestureProfileID() const override;
    bool cachedDesktopRestore() const override;
    // These two and stopShortcutLoop() are also the steps after a pipeline reset.
    void cancelDockPinch() override;
    void hideQuadrantWindowPreview() override;
    void showActionFeedback(const std::string& actionTitle) override;
    void showDemoGesture(const Gesture& gesture) override;
    void hideBadges() override;
    void refreshTrackpadOverlay() override;

    void stopShortcutLoop() override;

    Store& store() override { return store_; }
    GestureActions& actions() override { return store_; }
    DockPinch& dockPinch() override { return dockPinch_; }
    WindowPlacementPreview& quadrantWindowPreview() override { return preview_; }
    QuadrantWindowPreview& placementPreview() { return preview_; }
    // None where the system has no sound classifier: finger snaps are then never heard.
    SnapListener* snapListener() { return snapListener_.get(); }
    TypingPause& typingPause() { return *typingPause_; }
    AutomaticTrackpadSwitching& trackpadSwitching() { return *switching_; }
    ForceClick& forceClick() { return *forceClick_; }
    DemoGestureOverlay& actionFeedback() { return actionFeedback_; }
    DemoGestureOverlay& demoOverlay() { return demoOverlay_; }
    TrackpadOverlay& trackpadOverlay() { return trackpadOverlay_; }
    DockHoverPreview& dockHoverPreview() { return dockHoverPreview_; }

private:
    Store& store_;
    GesturePipeline& pipeline_;
    // Held weakly by the pipeline's frame route: results that arrive once the parts are gone
    // find no host.
    std::shared_ptr<PipelineHost> hostHandle_;
    // The window-placement preview's panel when the windowing side gives none.
    HeadlessSnapPreview headlessPlacementView_;
    QuadrantWindowPreview preview_;
    DockPinch dockPinch_;
    std::shared_ptr<SnapListener> snapListener_;
    GestureOptions options_;
    std::shared_ptr<AutomaticTrackpadSwitching> switching_;
    std::shared_ptr<TypingPause> typingPause_;
    TrackpadDevices trackpads_;
    std::shared_ptr<ForceClick> forceClick_;
    // Stand-ins for the views the windowing side does not provide.
    SilentDemoOverlayView silentDemoView_;
    SilentTrackpadOverlayView silentTrackpadView_;
    SilentDockPreviewView silentDockView_;
    DemoGestureOverlay actionFeedback_;
    DemoGestureOverlay demoOverlay_;
    TrackpadOverlay trackpadOverlay_;
    DockHoverPreview dockHoverPreview_;
};

} // namespace corvane
