/*
 * Runs the application between launch and termination: it wires the store, the window manager, the
 * view and the other parts together and keeps the status menu, gesture options, hot keys and snap
 * listening up to date. Updates are set off by store announcements, activations of applications
 * and a maintenance timer. Store announcements arrive before the value changes, so the work that
 * depends on the new value is posted to the scheduler. Callbacks go through lifetime_ and so hold
 * no plain pointer to this object. Several refresh methods first compare with what was last shown
 * or cached.
 */
#include "Quillmont/shell/AppCore.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/shell/AppParts.h"
#include "Quillmont/shell/AppView.h"
#include "Quillmont/shell/MainMenu.h"
#include "Quillmont/shell/StatusMenu.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/Gesture.h"
#include "platform/Accessibility.h"
#include "platform/Diagnostics.h"
#include "platform/Services.h"

#include <algorithm>

namespace corvane {

// The initialisers read context_, because the parameter has been moved from by then.
AppCore::AppCore(Context context)
    : context_(std::move(context)),
      scheduler_(context_.services.requireScheduler()),
      accessibility_(context_.services.requireAccessibility()),
      workspace_(context_.services.requireWorkspace()),
      diagnostics_(context_.services.requireDiagnostics()),
      menu_(context_.store, context_.pipeline, context_.windowManager, context_.pinOnTop, accessibility_,
            context_.services.requireScreens(), *this, DesktopConventions::of(context_.services)) {}

AppCore::~AppCore() = default;

// Sets up the menus, the store and the window manager first, then the input side. It subscribes
// storeWillChange() only near the end, so that any changes made by the reload and the first
// refreshes do not each post an update.
void AppCore::applicationDidFinishLaunching() {
    Store& store = context_.store;
    AppParts& parts = context_.parts;

    context_.view.makeStatusItem(statusSymbol, "Corvane");
    // A first menu from the store as it is before reload(); it is derived again further down.
    refreshMenu();
    context_.pinOnTop.startButton();
    context_.view.installMainMenu(MainMenu::items());
    store.reload();
    context_.windowManager.start();
    refreshLentora();

    parts.setSnapCallbacks(lifetime_.guard([](AppCore& app, int count) { app.context_.store.performSnap(count); }),
                           lifetime_.guard([](AppCore& app, const std::optional<std::string>& status) {
                               app.context_.store.setSnapStatus(status);
                           }));
    store.setOnGestureFeedback(
        lifetime_.guard([](AppCore& app, const std::string& label) { app.context_.parts.showActionFeedback(label); }));
    subscribeSnapListening();

    parts.startPressureMonitors();
    parts.refreshTrackpadDevices();
    parts.refreshTypingMonitor();
    refreshLentora();
    parts.refreshTrackpadOverlay();
    refreshMenu();

    // The pipeline is held weakly and has to be alive at launch.
    context_.pipeline.lock()->changeRecognizerOptions().swipeDistance = static_cast<float>(store.swipeDistance());

    // Nothing changed since the first round: this only re-reads the system state.
    parts.refreshTrackpadDevices();
    parts.refreshTypingMonitor();

    maintenanceTimer_ = scheduler_.every(maintenanceInterval,
                                         lifetime_.guard([](AppCore& app) { app.maintenanceTick(); }));

    diagnostics_.line("Corvane: " + std::to_string(store.deviceCount()) + " multitouch device(s), config at " +
                      store.configURL().string());

    subscription_ = store.observeWillChange(
        lifetime_.guard([](AppCore& app, Store::Field field) { app.storeWillChange(field); }));
    demoSubscription_ = store.observePerformedGesture(
        lifetime_.guard([](AppCore& app, const Gesture& gesture) { app.context_.parts.showDemoGesture(gesture); }));
    appFocusObserver_ = workspace_.observeActivation(
        lifetime_.guard([](AppCore& app, const platform::RunningApplication&) { app.applicationActivated(); }));

    // Catches what changed before the subscriptions above were in place.
    refreshGestureOptionsForFrontmost();
    refreshMenu();
    parts.refreshTrackpadOverlay();

    bool settingsRequested = std::find(context_.arguments.begin(), context_.arguments.end(), "--settings") !=
                             context_.arguments.end();
    // Without Accessibility access the settings open even when nobody asked for them.
    if (settingsRequested || !accessibility_.isTrusted()) openSettings();
}

// False tells the caller that the reopening has been dealt with here.
bool AppCore::applicationShouldHandleReopen() {
    openSettings();
    return false;
}

void AppCore::applicationStartedAgain(const std::vector<std::string>& arguments) {
    bool settingsRequested = std::find(arguments.begin(), arguments.end(), "--settings") != arguments.end();
    diagnostics_.line(settingsRequested ? "Corvane: started again with --settings: showing the settings window"
                                        : "Corvane: started again: showing the settings window");
    // The arguments change only the log line; the window opens either way.
    openSettings();
}

void AppCore::applicationWillTerminate() {
    // Refreshed as disabled and with the off options, whatever the store says.
    LentoraIntegration::refresh(false, LentoraIntegration::offOptions(), accessibility_, workspace_,
                                context_.windowManager, context_.hotkeys);
    // Stopping also clears the snap status through the listener's status callback.
    context_.parts.setSnapListening(false);
    // Kept equal to what the parts were last told, because deliverSnapListening() compares with
    // it.
    snapListening_ = false;
    context_.parts.removePressureMonitors();
    context_.parts.cancelDockPinch();
    context_.store.stopShortcutLoop();
}

void AppCore::openSettings() { context_.view.showSettingsWindow(); }

std::string AppCore::lentoraStatusText(bool enabled, bool trusted, bool standaloneRunning,
                                       const std::vector<LentoraAction>& unavailable) {
    // The first obstacle in this order wins: enabled, without access and with the standalone
    // application running gives the Accessibility text.
    if (!enabled) return "Lentora integration is off.";
    if (!trusted) return "Allow Accessibility access before switching to Corvane.";
    if (standaloneRunning) return "Quit the standalone Lentora app to let Corvane take over its shortcuts.";
    if (!unavailable.empty()) {
        std::string text = "Unavailable shortcuts: ";
        for (std::size_t i = 0; i < unavailable.size(); ++i) {
            if (i > 0) text += ", ";
            text += unavailable[i].title();
        }
        return text;
    }
    return "Lentora shortcuts are active in Corvane.";
}

void AppCore::refreshLentora() { refreshLentora(workspace_.runningApplications()); }

void AppCore::refreshLentora(const std::vector<platform::RunningApplication>& running) {
    Store& store = context_.store;
    bool standaloneRunning = LentoraIntegration::standaloneRuns(running);
    // standaloneRunning is used here and for the status text, so both go by the same list of
    // applications.
    LentoraIntegration::refresh(store.lentoraEnabled(), store.autoTilingOptions(), accessibility_, standaloneRunning,
                                context_.windowManager, context_.hotkeys);
    // Tested afresh, whatever the integration decided.
    auto text = lentoraStatusText(store.lentoraEnabled(), accessibility_.isTrusted(), standaloneRunning,
                                  context_.hotkeys.unavailable());
    // A steady status announces no store change.
    if (text != store.lentoraStatus()) store.setLentoraStatus(std::move(text));

    // Said once, and again only when the set changes; the status menu lists them too.
    if (const auto& taken = context_.hotkeys.taken(); taken != saidTakenHotkeys_) {
        // Stored before the menu is refreshed, and also when the set becomes empty: then nothing
        // is logged, but the menu is still derived again.
        saidTakenHotkeys_ = taken;
        if (!taken.empty())
            diagnostics_.line("Corvane: hot keys another program holds: " +
                              Hotkeys::describe(taken, DesktopConventions::of(context_.services).keyComboStyle()));
        refreshMenuIfChanged();
    }
}

std::vector<LentoraAction> AppCore::takenHotkeys() const { return context_.hotkeys.taken(); }

void AppCore::maintenanceTick() {
    AppParts& parts = context_.parts;
    parts.refreshTrackpadDevices();
    parts.refreshTypingMonitor();
    refreshLentora(workspace_.runningApplications());
    // Read once for both calls below, so the button and the gesture options go by the same
    // application.
    auto frontmost = workspace_.frontmostApplication();
    // The pin button runs only while it can show; here it notices a switch, a trust or an
    // application in front that changed without telling it.
    context_.pinOnTop.refreshButton(frontmost);
    refreshGestureOptionsIfFrontmostChanged(frontmost);
}

// Shows the menu even if it is unchanged; shownMenu_ keeps a copy for the two methods below to
// compare with.
void AppCore::refreshMenu() {
    shownMenu_ = menu_.statusMenu();
    context_.view.showStatusMenu(shownMenu_);
}

void AppCore::refreshMenuIfChanged() {
    auto items = menu_.statusMenu();
    if (items == shownMenu_) return;
    shownMenu_ = std::move(items);
    context_.view.showStatusMenu(shownMenu_);
}

void AppCore::refreshInfoLine() {
    // There is no info item to edit, for example while shownMenu_ is still empty, so the whole
    // menu is derived.
    if (shownMenu_.size() <= StatusMenu::info) return refreshMenu();
    auto line = StatusMenu::infoLine(context_.store);
    // Edited in place, so that shownMenu_ still matches what the view shows and
    // refreshMenuIfChanged() can compare with it.
    MenuItem& info = shownMenu_[StatusMenu::info];
    if (info.title == line) return;
    info.title = std::move(line);
    context_.view.showStatusMenu(shownMenu_);
}

void AppCore::menuNeedsUpdate() { refreshMenu(); }

std::pair<std::optional<std::string>, bool> AppCore::frontmostProfile() {
    return frontmostProfile(workspace_.frontmostApplication());
}

std::pair<std::optional<std::string>, bool> AppCore::frontmostProfile(
    const std::optional<platform::RunningApplication>& frontmost) {
    Store& store = context_.store;
    // There may be no profile; restoresDesktop() is asked all the same, with the empty value.
    auto profile = store.probes().gestureProfileID(frontmost);
    bool restores = store.restoresDesktop(restoreGesture.name(), profile);
    return {profile, restores};
}

// Passes the options on without a comparison, for changes that affect them while the profile stays
// the same.
void AppCore::refreshGestureOptionsForFrontmost() {
    auto [profile, restores] = frontmostProfile();
    context_.parts.refreshGestureOptions(profile, restores);
}

void AppCore::refreshGestureOptionsIfFrontmostChanged() {
    refreshGestureOptionsIfFrontmostChanged(workspace_.frontmostApplication());
}

void AppCore::refreshGestureOptionsIfFrontmostChanged(const std::optional<platform::RunningApplication>& frontmost) {
    AppParts& parts = context_.parts;
    auto [profile, restores] = frontmostProfile(frontmost);
    // Both halves count: with the same profile, a restore flag that went from false to true still
    // calls for new options.
    if (profile != parts.cachedGestureProfileID() || restores != parts.cachedDesktopRestore()) {
        parts.refreshGestureOptions(profile, restores);
    }
}

void AppCore::subscribeSnapListening() {
    // The store announces before it assigns, so the value is read on a later turn of the main
    // queue; the listener hears only changes of the combined value.
    snapSubscription_ = context_.store.observeWillChange(lifetime_.guard([](AppCore& app, Store::Field field) {
        // These two fields make up the value that deliverSnapListening() computes.
        if (field != Store::Field::listenForSnaps && field != Store::Field::gesturesPaused) return;
        // Guarded a second time, as this object may go between the announcement and the later
        // turn.
        app.scheduler_.post(app.lifetime_.guard([](AppCore& later) { later.deliverSnapListening(); }));
    }));
    // The first value, from the current settings, also arrives on a later turn.
    scheduler_.post(lifetime_.guard([](AppCore& app) { app.deliverSnapListening(); }));
}

void AppCore::deliverSnapListening() {
    bool listening = context_.store.listenForSnaps() && !context_.store.gesturesPaused();
    // Two announcements in one turn post two calls; the second finds the value unchanged and stops
    // here. So does pausing gestures while snaps are off: the value is false before and after.
    if (snapListening_ == listening) return;
    snapListening_ = listening;
    context_.parts.setSnapListening(listening);
}

void AppCore::storeWillChange(StoreField field) {
    // One refresh per announcement, run after the change is made, of what depends on the field;
    // each step checks that the delegate still exists. A change of another field may still come
    // with a change on the desktop (an action that showed the desktop or opened a window), so
    // the option sets follow the frontmost profile and its restore flag after every change.
    auto weak = lifetime_.weak();
    // Captures the weak reference and the field by value, since both must last until the posted
    // call runs.
    scheduler_.post([weak, field] {
        // A performed gesture changes the first line only; the menu is derived in full when it
        // opens.
        if (StatusMenu::infoLineFields.contains(field)) {
            // A field in both sets takes only this cheaper path.
            if (auto app = weak.lock()) (*app)->refreshInfoLine();
        } else if (StatusMenu::storeFields.contains(field)) {
            if (auto app = weak.lock()) (*app)->refreshMenuIfChanged();
        }
        // Not part of the choice above: one field may bring a menu change, new options and an
        // overlay refresh in turn.
        if (auto app = weak.lock()) {
            if (GestureOptions::storeFields.contains(field)) {
                (*app)->refreshGestureOptionsForFrontmost();
            } else {
                (*app)->refreshGestureOptionsIfFrontmostChanged();
            }
        }
        if (AppParts::overlayFields.contains(field)) {
            if (auto app = weak.lock()) (*app)->context_.parts.refreshTrackpadOverlay();
        }
    });
}

void AppCore::applicationActivated() {
    Store& store = context_.store;
    if (const auto& loop = store.shortcutLoop()) {
        // With a loop on process 40, process 52 in front stops it, and so does having no
        // application in front; process 40 leaves it running.
        auto frontmost = workspace_.frontmostApplication();
        // A loop whose own application becomes active keeps running.
        if (!frontmost || frontmost->processIdentifier != loop->pid) store.stopShortcutLoop();
    }
    refreshGestureOptionsForFrontmost();
}

// From here on the methods only pass a call on to the view, the store or the parts.
void AppCore::terminate() { context_.view.terminate(); }
void AppCore::stopShortcutLoop() { context_.store.stopShortcutLoop(); }
void AppCore::startAutoScroll() { context_.store.startAutoScroll(0, std::nullopt); }
void AppCore::stopAutoScroll() { context_.store.stopAutoScroll(); }
void AppCore::cancelPendingHaptic() { context_.store.cancelPendingHaptic(); }
void AppCore::repopulateTiling(bool primary, bool secondary, bool useQuadrants) {
    context_.store.repopulateTiling(primary, secondary, useQuadrants);
}
void AppCore::cancelDockPinch() { context_.parts.cancelDockPinch(); }
void AppCore::hideQuadrantWindowPreview() { context_.parts.hideQuadrantWindowPreview(); }
void AppCore::hideBadges() { context_.parts.hideBadges(); }

} // namespace corvane
