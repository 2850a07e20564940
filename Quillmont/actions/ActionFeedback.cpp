/*
 * Turns a reported action into a label and haptic pulses, and a trigger into a highlight that a
 * timer ends. Each timer has its own handle, so a newer call can cancel what an older one
 * scheduled.
 */
#include "Quillmont/actions/ActionFeedback.h"

#include "Quillmont/model/SettingsModel.h"
#include "platform/Haptics.h"
#include "platform/Services.h"

namespace corvane {

ActionFeedback::ActionFeedback(SettingsModel& settings, const platform::Services& services)
    : settings_(settings), haptics_(services.requireHaptics()), scheduler_(services.requireScheduler()) {}

ActionFeedback::~ActionFeedback() {
    pendingHaptic_.cancel();
    clearHighlight_.cancel();
}

void ActionFeedback::report(const std::string& label, bool haptics) {
    if (settings_.gesturesPaused()) return;
    if (settings_.showGestureFeedback() && showLabel_) showLabel_(label);
    if (!haptics || !settings_.gestureHaptics()) return;

    // A second pulse still waiting from the previous report would otherwise land among this one's
    // pulses.
    cancelPendingHaptic();
    haptics_.performGenericPulse();
    if (settings_.gestureHapticPulses() != 2) return;
    pendingHaptic_ = scheduler_.after(secondPulseDelay, lifetime_.guard([](ActionFeedback& self) {
        // The settings can change during the delay, so they are checked again here.
        if (!self.settings_.gestureHaptics() || self.settings_.gesturesPaused()) return;
        self.pendingHaptic_ = {};
        self.haptics_.performGenericPulse();
    }));
}

void ActionFeedback::cancelPendingHaptic() {
    pendingHaptic_.cancel();
    pendingHaptic_ = {};
}

void ActionFeedback::highlight(const std::string& trigger) {
    settings_.setLastGesture(trigger);
    settings_.setFlashing(trigger);
    // Restarts the countdown: triggers at 0 s and 1 s clear the highlight at 2.5 s, not at 1.5 s.
    clearHighlight_.cancel();
    clearHighlight_ = scheduler_.after(highlightDuration, lifetime_.guard([](ActionFeedback& self) {
        self.clearHighlight_ = {};
        self.settings_.setFlashing(std::nullopt);
    }));
}

} // namespace corvane
