#include "Quillmont/shell/LiveAppParts.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/ForceClick.h"
#include "Quillmont/input/FrameRoute.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/SnapListener.h"
#include "Quillmont/input/TypingPause.h"
#include "platform/Services.h"

namespace corvane {

LiveAppParts::LiveAppParts(const platform::Services& services, Store& store, GestureInput& input)
    : store_(store),
      pipeline_(input.pipeline()),
      hostHandle_(std::make_shared<char>(), this),
      dockPinch_(store, services.requireEvents(), services.requireScheduler()),
      snapListener_(SnapListener::create(services.requireScheduler(), services.requireMicrophone())),
      options_(GestureOptions::Sources{store, input.pipeline(), preview_, services.requireSystemInfo(),
                                       services.requireAccessibility(), services.requireEvents(),
                                       [this] { return dockPinch_.probeSucceeded(); }}),
      switching_(AutomaticTrackpadSwitching::create(services)),
      typingPause_(TypingPause::create(store, input.pipeline(), services.requireScheduler(),
                                       services.requireInputMonitoring(), *this)),
      trackpads_(store, input, *switching_, *this),
      forceClick_(ForceClick::create(store, input.pipeline(), input.multitouch(), services.requireInputMonitoring(),
                                     services.requireWorkspace(), services.requireScheduler(), preview_)) {
    pipeline_.setFrameRoute(std::make_shared<FrameRoute>(FrameRoute{
        services.requireScheduler(), services.requireWorkspace(), &input.multitouch(), hostHandle_}));
}

LiveAppParts::~LiveAppParts() {
    pipeline_.setFrameRoute(nullptr);
    snapListener_->onSnap = nullptr;
    snapListener_->onStatus = nullptr;
}

void LiveAppParts::setSnapCallbacks(SnapCallback onSnap, SnapStatusCallback onStatus) {
    snapListener_->onSnap = std::move(onSnap);
    snapListener_->onStatus = std::move(onStatus);
}

void LiveAppParts::setSnapListening(bool enabled) { snapListener_->setEnabled(enabled); }

void LiveAppParts::startPressureMonitors() { forceClick_->startPressureMonitors(); }

void LiveAppParts::removePressureMonitors() { forceClick_->removePressureMonitors(); }

void LiveAppParts::refreshTrackpadDevices() { trackpads_.refresh(); }

void LiveAppParts::refreshTypingMonitor() { typingPause_->refreshTypingMonitor(); }

void LiveAppParts::refreshGestureOptions(const std::optional<std::string>& profile, bool restoresDesktop) {
    options_.refresh(profile, restoresDesktop);
}

std::optional<std::string> LiveAppParts::cachedGestureProfileID() const { return options_.cachedGestureProfileID(); }

bool LiveAppParts::cachedDesktopRestore() const { return options_.cachedDesktopRestore(); }

void LiveAppParts::cancelDockPinch() { dockPinch_.cancel(); }

void LiveAppParts::hideQuadrantWindowPreview() { preview_.hide(); }

// The action badge, the demo badge with its touch tracker, the trackpad overlay and the Dock
// hover previews are drawn by controllers that arrive with the overlay work; until then these
// show nothing.
void LiveAppParts::showActionFeedback(const std::string&) {}
void LiveAppParts::showDemoGesture(const Gesture&) {}
void LiveAppParts::hideBadges() {}
void LiveAppParts::refreshTrackpadOverlay() {}

void LiveAppParts::stopShortcutLoop() { store_.stopShortcutLoop(); }

} // namespace corvane
