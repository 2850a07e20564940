/*
 * Builds the controllers around one store and one gesture pipeline, and passes the application's
 * calls on to them. The constructor connects everything and then registers this object as the
 * receiver of the pipeline's results; the destructor cuts that connection before the members go.
 * Overlay settings are read from the store when refreshTrackpadOverlay() runs, so it has to be
 * called after they change. Parts the system or the windowing side lacks are replaced by silent
 * views or, for the snap listener, by a null pointer that each use checks.
 */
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

namespace {

template <typename View>
View& viewOr(View* view, View& silent) {
    return view ? *view : silent;
}

} // namespace

LiveAppParts::LiveAppParts(const platform::Services& services, Store& store, GestureInput& input,
                           const OverlayViews& views)
    : store_(store),
      pipeline_(input.pipeline()),
      hostHandle_(std::make_shared<char>(), this),
      preview_(services, store.windowManager(), viewOr<SnapPreviewView>(views.placement, headlessPlacementView_)),
      dockPinch_({store, store.probes(), store.systemActions()}, services.requireEvents(), services.requireScheduler()),
      snapListener_(services.microphone ? SnapListener::create(services.requireScheduler(), *services.microphone)
                                        : nullptr),
      options_(GestureOptions::Sources{store, input.pipeline(), preview_, services.requireSystemInfo(),
                                       services.requireAccessibility(), services.requireEvents(),
                                       [this] { return dockPinch_.probeSucceeded(); }}),
      switching_(AutomaticTrackpadSwitching::create(services)),
      typingPause_(TypingPause::create(store, input.pipeline(), services.requireScheduler(),
                                       services.requireInputMonitoring(), *this)),
      trackpads_(store, input, *switching_, *this),
      forceClick_(ForceClick::create(store, store, input.pipeline(), input.multitouch(),
                                     services.requireInputMonitoring(), services.requireWorkspace(),
                                     services.requireScheduler(), preview_)),
      actionFeedback_({services.requireScheduler(), services.requireScreens(), services.requirePointer(),
                       input.pipeline(), viewOr<DemoOverlayView>(views.actionFeedback, silentDemoView_)}),
      demoOverlay_({services.requireScheduler(), services.requireScreens(), services.requirePointer(), input.pipeline(),
                    viewOr<DemoOverlayView>(views.demo, silentDemoView_)}),
      trackpadOverlay_({services.requireScheduler(), services.requireScreens(), services.requirePreferences(),
                        input.pipeline(), viewOr<TrackpadOverlayView>(views.trackpad, silentTrackpadView_)}),
      dockHoverPreview_({services.requireScheduler(), services.requireAccessibility(), services.requireWorkspace(),
                         services.requireWindowServer(), services.requireWindowScreenshots(),
                         services.requireScreenRecordingAccess(), services.requireProcesses(),
                         services.requireScreens(), services.requirePointer(), services.requireSystemInfo(),
                         viewOr<DockPreviewView>(views.dock, silentDockView_)}) {
    // Done last, when each member that a delivered frame may reach has been built.
    pipeline_.setFrameRoute(std::make_shared<FrameRoute>(
        FrameRoute{services.requireScheduler(), services.requireWorkspace(), &input.multitouch(), hostHandle_}));
}

LiveAppParts::~LiveAppParts() {
    // Comes first so that the pipeline lets go of its route while the members are still intact;
    // they are destroyed after this body ends.
    pipeline_.setFrameRoute(nullptr);
    // The listener is shared and may outlive this object if someone else holds it, so the
    // callbacks are cleared rather than left to its destruction.
    if (snapListener_) {
        snapListener_->onSnap = nullptr;
        snapListener_->onStatus = nullptr;
    }
}

// Without a listener both callbacks are dropped, and no status is reported to the caller.
void LiveAppParts::setSnapCallbacks(SnapCallback onSnap, SnapStatusCallback onStatus) {
    if (!snapListener_) return;
    snapListener_->onSnap = std::move(onSnap);
    snapListener_->onStatus = std::move(onStatus);
}

void LiveAppParts::setSnapListening(bool enabled) {
    if (snapListener_) snapListener_->setEnabled(enabled);
}

void LiveAppParts::startPressureMonitors() { forceClick_->startPressureMonitors(); }

void LiveAppParts::removePressureMonitors() { forceClick_->removePressureMonitors(); }

void LiveAppParts::refreshTrackpadDevices() { trackpads_.refresh(); }

void LiveAppParts::refreshTypingMonitor() { typingPause_->refreshTypingMonitor(); }

// Passes the profile and the Desktop flag to the option sets; the two cached getters below read
// back what those sets hold, not the store.
void LiveAppParts::refreshGestureOptions(const std::optional<std::string>& profile, bool restoresDesktop) {
    options_.refresh(profile, restoresDesktop);
}

std::optional<std::string> LiveAppParts::cachedGestureProfileID() const { return options_.cachedGestureProfileID(); }

bool LiveAppParts::cachedDesktopRestore() const { return options_.cachedDesktopRestore(); }

void LiveAppParts::cancelDockPinch() { dockPinch_.cancel(); }

void LiveAppParts::hideQuadrantWindowPreview() { preview_.hide(); }

void LiveAppParts::showActionFeedback(const std::string& actionTitle) { actionFeedback_.show(actionTitle); }

void LiveAppParts::showDemoGesture(const Gesture& gesture) {
    // Tested at each gesture, so switching the setting off takes effect at once, even before the
    // overlays are refreshed.
    if (!store_.showDemoOverlay()) return;
    using Overlay = DemoGestureOverlay;
    // With feedback on, the demo badge stands above the action badge.
    double bottom = store_.showGestureFeedback() ? Overlay::demoBadgeBottomAboveFeedback : Overlay::demoBadgeBottom;
    demoOverlay_.showBadge(DemoBadge{gesture}, Overlay::demoBadgeHeight, bottom);
}

// Both badges are taken down whatever the settings say, so one shown before a setting changed does
// not linger.
void LiveAppParts::hideBadges() {
    actionFeedback_.hideBadge();
    demoOverlay_.hideBadge();
}

// The menu's check marks follow from the store when the menu is derived.
void LiveAppParts::refreshTrackpadOverlay() {
    // This does not depend on the trackpad overlay settings, but it is applied here too, so a
    // change to the Dock preview settings also needs this call.
    dockHoverPreview_.configure(store_.showDockHoverPreviews(), store_.showDockBrowserTabs());
    // The pipeline fills the overlay sample only while an overlay needs it.
    pipeline_.setOverlayContactCapture(store_.showTrackpadOverlay() || store_.showDemoOverlay());
    // The demo overlay reads contacts from the pipeline, so capture is switched on above before
    // tracking starts. Either overlay keeps capture on: hiding the trackpad overlay while the demo
    // one shows does not stop it.
    demoOverlay_.setTrackingEnabled(store_.showDemoOverlay());
    // Tracking and the badge are separate, so a badge still on show is removed explicitly.
    if (!store_.showDemoOverlay()) demoOverlay_.hideBadge();
    trackpadOverlay_.setVisible(store_.showTrackpadOverlay(), store_);
    // The overlay takes the mouse just while the user may move it; otherwise clicks are to pass
    // through to what lies beneath.
    trackpadOverlay_.setIgnoresMouseEvents(!store_.moveTrackpadOverlay());
}

// Implements a step of the pipeline reset by forwarding to the store, which runs the loop.
void LiveAppParts::stopShortcutLoop() { store_.stopShortcutLoop(); }

} // namespace corvane
