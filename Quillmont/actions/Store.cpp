/*
 * Ties the settings model to the components that carry out gestures and actions, mostly by handing
 * calls on to them. A gesture enters through perform() and goes to the performer, which was given
 * the runner; the runner in turn was given the key poster, the shortcut loop and the other action
 * components. The window manager and the pin controller are either supplied from outside or made
 * on first use. The list of windows minimized by the program is kept here and shrinks in
 * repopulateTiling().
 */
#include "Quillmont/actions/Store.h"

#include "Quillmont/actions/ActionFeedback.h"
#include "Quillmont/actions/ActionRunner.h"
#include "Quillmont/actions/AllApplications.h"
#include "Quillmont/actions/AutoScroller.h"
#include "Quillmont/actions/GesturePerformer.h"
#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/SystemActions.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/EventServices.h"
#include "platform/Services.h"

#include <algorithm>

namespace corvane {

// The order matters: the key poster comes first because later components take a reference to it,
// and the runner and performer come last because they refer to nearly all the others. Members are
// initialized in the order the class declares them and destroyed in reverse, so a component goes
// before those it refers to. Keep the declarations in the header in the same order when adding
// one.
Store::Store(const platform::Services& services, GesturePipeline& pipeline)
    : SettingsModel(services),
      pipeline_(pipeline),
      probes_(services),
      services_(services),
      accessibility_(services.requireAccessibility()),
      keyPoster_(std::make_unique<KeyPoster>(services.requireEvents(), services.requireScheduler())),
      systemActions_(std::make_unique<SystemActions>(*this, services, *keyPoster_)),
      allApplications_(std::make_unique<AllApplications>(*this, services)),
      shortcutLoop_(std::make_unique<ShortcutLoop>(*this, services, *keyPoster_)),
      autoScroller_(std::make_unique<AutoScroller>(*this, services)),
      feedback_(std::make_unique<ActionFeedback>(*this, services)),
      runner_(std::make_unique<ActionRunner>(ActionRunner::Parts{.settings = *this,
                                                                 .system = *systemActions_,
                                                                 .autoScroll = *autoScroller_,
                                                                 .windows = *this,
                                                                 .keys = *keyPoster_,
                                                                 .allApplications = *allApplications_,
                                                                 .shortcutLoop = *shortcutLoop_},
                                             services)),
      performer_(std::make_unique<GesturePerformer>(GesturePerformer::Parts{.settings = *this,
                                                                            .probes = probes_,
                                                                            .windows = *this,
                                                                            .keys = *keyPoster_,
                                                                            .feedback = *feedback_,
                                                                            .runner = *runner_},
                                                    services)) {}

Store::Store(const platform::Services& services, GesturePipeline& pipeline, WindowManager& windowManager,
             PinOnTop& pinOnTop)
    : Store(services, pipeline) {
    // The delegated constructor has finished by now, so the components exist. Setting both
    // pointers here keeps windowManager() and pinOnTop() from making their own. The two objects
    // are not owned and must outlive their use by the store.
    windowManager_ = &windowManager;
    pinOnTop_ = &pinOnTop;
    // Switching tiling on repopulates through this bridge, which brings back what it minimized.
    windowManager.setTilingRepopulator(
        lifetime_.guard([](Store& store, bool primary, bool secondary, bool useQuadrants) {
            store.repopulateTiling(primary, secondary, useQuadrants);
        }));
}

// Defined here rather than in the header because the unique_ptr members need the complete
// component types to delete them, and the header only declares those types.
Store::~Store() = default;

Connection Store::observePerformedGesture(std::function<void(const Gesture&)> observer) {
    return performer_->observePerformed(std::move(observer));
}

void Store::swipeDistanceAssigned(double value) {
    auto state = pipeline_.lock();
    // The lock is held through `state` until the function returns, so the write happens under it.
    // The value is narrowed to float.
    state->changeRecognizerOptions().swipeDistance = static_cast<float>(value);
}

// ---- Resolving a gesture

bool Store::restoresDesktop(const std::string& gesture, const std::optional<std::string>& profile) {
    return GesturePerformer::restoresDesktop(*this, probes_, gesture, profile);
}

// ---- System-state probes

std::optional<std::string> Store::gestureProfileID(const std::optional<platform::RunningApplication>& application) {
    return probes_.gestureProfileID(application);
}

// ---- Window-manager services

WindowManager& Store::windowManager() {
    if (!windowManager_) {
        // The owning pointer keeps the object alive while the plain pointer is what callers are
        // served from, so a supplied manager and an own one take the same path afterwards.
        ownWindowManager_ = std::make_unique<WindowManager>(services_);
        windowManager_ = ownWindowManager_.get();
    }
    return *windowManager_;
}

PinOnTop& Store::pinOnTop() {
    if (!pinOnTop_) {
        // Calling windowManager() here makes the manager first if there is none yet, so both work
        // on the same one. The own controller is declared after the own manager and is therefore
        // destroyed before it.
        ownPinOnTop_ = std::make_unique<PinOnTop>(services_, windowManager());
        pinOnTop_ = ownPinOnTop_.get();
    }
    return *pinOnTop_;
}

// ---- Performing a gesture

void Store::perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                    std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performer_->perform(gesture, systemPinch, touchingDevice, global);
}

void Store::perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                    std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performer_->perform(trigger, systemPinch, touchingDevice, global);
}

void Store::performSnap(std::int64_t count) {
    if (!listenForSnaps()) return;
    // A count of 2 becomes the trigger "finger-snap-2". The final true asks for the global
    // assignment, and no touching device is passed because no fingers are involved.
    perform("finger-snap-" + std::to_string(count), std::nullopt, std::nullopt, true);
}

// ---- Gesture feedback

const Store::GestureFeedback& Store::onGestureFeedback() const { return feedback_->showLabel(); }
void Store::setOnGestureFeedback(GestureFeedback callback) { feedback_->setShowLabel(std::move(callback)); }
void Store::reportGestureAction(const std::string& label, bool haptics) { feedback_->report(label, haptics); }
const platform::WorkItem& Store::pendingHaptic() const { return feedback_->pendingHaptic(); }
void Store::cancelPendingHaptic() { feedback_->cancelPendingHaptic(); }
const platform::WorkItem& Store::clearHighlight() const { return feedback_->clearHighlight(); }

// ---- Running an action

void Store::runAction(const std::optional<Action>& action, const std::string& gesture,
                      const std::optional<platform::RunningApplication>& frontmost,
                      std::optional<platform::MultitouchDevice> touchingDevice) {
    // The record's key text is parsed here, so the runner receives the combination beside the
    // record, just as startShortcutLoop() passes it to the loop.
    runner_->run(action, ActionRunner::parsedKeys(action), gesture, frontmost, touchingDevice);
}

// ---- Shortcut loops

void Store::startShortcutLoop(const Action& action, const std::string& gesture,
                              const std::optional<platform::RunningApplication>& app,
                              std::optional<platform::MultitouchDevice> touchingDevice) {
    shortcutLoop_->start(action, ActionRunner::parsedKeys(action), gesture, app, touchingDevice);
}

void Store::stopShortcutLoop() { shortcutLoop_->stop(); }
const std::optional<ShortcutLoop::State>& Store::shortcutLoop() const { return shortcutLoop_->state(); }

void Store::liftedFrom(platform::MultitouchDevice device) {
    const auto& loop = shortcutLoop();
    // A repeating loop has no device and an empty optional never equals a device, so lifting the
    // fingers leaves it running. A loop held on one trackpad likewise survives a lift from
    // another. Stopping resets the state that `loop` refers to, so it must not be read afterwards.
    if (loop && loop->device == device) stopShortcutLoop();
}

// ---- Auto scroll

void Store::startAutoScroll(double after, std::optional<bool> up) { autoScroller_->start(after, up); }
void Store::stopAutoScroll() { autoScroller_->stop(); }
const platform::Timer& Store::autoScrollTimer() const { return autoScroller_->timer(); }

// ---- System actions

void Store::requestSleep() { systemActions_->requestSleep(); }
void Store::showNotifications() { systemActions_->showNotifications(); }
void Store::lockScreen() { systemActions_->lockScreen(); }
void Store::startChatGPTVoice() { systemActions_->startChatGPTVoice(); }

void Store::toggleDockAction(const std::string& name, const std::string& launcher,
                             const std::vector<std::string>& arguments) {
    systemActions_->toggleDockAction(name, launcher, arguments);
}

// ---- Tiling

void Store::repopulateTiling(bool primary, bool secondary, bool useQuadrants) {
    // Windows brought back by the user or another program are no longer ours to restore; one
    // whose state cannot be read (closed since, say) stays.
    AXReader reader(accessibility_);
    // An unreadable state is an empty optional, which does not equal false. With windows A
    // minimized, B open again and C unreadable, B is dropped while A and C stay.
    std::erase_if(windowsMinimizedByCorvane_, [&](const WindowManager::MinimizedWindow& window) {
        return reader.boolean(window.element, platform::AXAttribute::minimized) == false;
    });
    // Runs after the clean-up above, so the manager is not offered windows that are already open.
    // The result holds the ids of those it brought back.
    auto restored = windowManager().repopulate(windowsMinimizedByCorvane_, primary, secondary, useQuadrants);
    // Continuing that case, if the result contains A's id, A leaves and C remains for a later
    // call. A window without an id cannot be matched and also stays.
    std::erase_if(windowsMinimizedByCorvane_, [&](const WindowManager::MinimizedWindow& window) {
        return window.id && restored.contains(*window.id);
    });
}

} // namespace corvane
