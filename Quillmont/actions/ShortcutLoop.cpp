/*
 * Keeps one key combination going for one target process, either as repeated presses or as a key
 * held down. start() posts the first event, then stores the target and a timer in state_; the
 * timer calls tick(), which goes on until the target loses the front. stop() is the common way out
 * for a repeated gesture, a new loop and a lost front. Both keep the settings model's running flag
 * in step with state_, and all events pass through postKey().
 */
#include "Quillmont/actions/ShortcutLoop.h"

#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/model/Action.h"
#include "Quillmont/model/SettingsModel.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

ShortcutLoop::ShortcutLoop(SettingsModel& store, const platform::Services& services, KeyPoster& keys)
    : store_(store),
      workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      scheduler_(services.requireScheduler()),
      keys_(keys) {}

ShortcutLoop::~ShortcutLoop() {
    if (state_) state_->timer.invalidate();
}

double ShortcutLoop::interval(std::optional<std::int64_t> repeatMilliseconds) {
    // An out-of-range value is pulled to the nearer bound: 20 becomes 50 and gives 0.05 s, 5000
    // becomes 1000 and gives 1.0 s. No value gives 0.1 s.
    std::int64_t milliseconds = repeatMilliseconds ? std::clamp(*repeatMilliseconds, minimumInterval, maximumInterval)
                                                   : defaultInterval;
    return static_cast<double>(milliseconds) / 1000.0;
}

void ShortcutLoop::start(const Action& action, const std::optional<KeyCombo>& keys, const std::string& gesture,
                         const std::optional<platform::RunningApplication>& app,
                         std::optional<platform::MultitouchDevice> touchingDevice) {
    // The same gesture again switches its loop off.
    if (state_ && state_->gesture == gesture) {
        stop();
        return;
    }
    // Comes before the checks below, so another gesture's loop ends even when this one then cannot
    // start for want of an application, keys or accessibility trust.
    stop();
    if (!app) return;
    std::int32_t pid = app->processIdentifier;
    if (!keys || !accessibility_.isTrusted()) return;

    bool whileTouching = action.repeatWhileTouching == true;
    bool holding = whileTouching && touchingDevice.has_value();
    if (holding) {
        // The first key down of a hold is a plain one; tick() sends the later ones marked as
        // autorepeat.
        if (isFrontmost(pid)) postKey(*keys, true, false, std::nullopt);
    } else {
        sendPress(*keys, pid);
        // Asked to repeat while touching, but the fingers have already lifted: one press is all.
        if (whileTouching) return;
    }

    auto timer = scheduler_.every(interval(action.repeatMilliseconds),
                                  lifetime_.guard([pid, combo = *keys, holding](ShortcutLoop& self) {
                                      self.tick(pid, combo, holding);
                                  }));
    // The device and the held key are stored for a hold alone. A repeating loop leaves both empty,
    // so a lift matches no device and stop() has no key to release.
    state_ = State{gesture, pid, holding ? touchingDevice : std::nullopt, timer,
                   holding ? std::optional<KeyCombo>(*keys) : std::nullopt};
    store_.setIsShortcutLoopRunning(true);
}

void ShortcutLoop::tick(std::int32_t pid, const KeyCombo& combo, bool holding) {
    if (!isFrontmost(pid)) {
        stop();
        return;
    }
    if (holding) {
        postKey(combo, true, true, std::nullopt);
    } else {
        sendPress(combo, pid);
    }
}

void ShortcutLoop::sendPress(const KeyCombo& combo, std::int32_t pid) {
    // A target that lost the front gets no key down, but its key up still goes to it, so that
    // no key stays down there.
    bool frontmost = isFrontmost(pid);
    if (frontmost) postKey(combo, true, false, std::nullopt);
    postKey(combo, false, false, frontmost ? std::nullopt : std::optional<std::int32_t>(pid));
}

void ShortcutLoop::stop() {
    if (!state_) return;
    // The state is taken out before anything else happens, so a further stop() during the steps
    // below finds no loop and the key up is not sent twice.
    State ended = std::move(*state_);
    state_.reset();
    ended.timer.invalidate();
    if (ended.heldKey) {
        bool frontmost = isFrontmost(ended.pid);
        postKey(*ended.heldKey, false, false, frontmost ? std::nullopt : std::optional<std::int32_t>(ended.pid));
    }
    store_.setIsShortcutLoopRunning(false);
}

void ShortcutLoop::postKey(const KeyCombo& combo, bool down, bool autorepeat, std::optional<std::int32_t> toProcess) {
    auto target = toProcess ? platform::EventTarget::process(*toProcess) : platform::EventTarget::hidEventTap();
    keys_.post(platform::EventSourceState::hidSystemState,
               {.keyCode = combo.keyCode,
                .down = down,
                .flags = KeyPoster::flagsWithArrowBits(combo),
                .autorepeat = autorepeat},
               target);
}

bool ShortcutLoop::isFrontmost(std::int32_t pid) {
    auto frontmost = workspace_.frontmostApplication();
    // With no frontmost application this is false, which ends a loop at its next tick.
    return frontmost && frontmost->processIdentifier == pid;
}

} // namespace corvane
