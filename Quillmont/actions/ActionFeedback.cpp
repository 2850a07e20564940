#include "Quillmont/actions/ActionFeedback.h"

#include "Quillmont/actions/Store.h"
#include "platform/Haptics.h"
#include "platform/Services.h"

namespace corvane {

ActionFeedback::ActionFeedback(Store& store, const platform::Services& services)
    : store_(store), haptics_(services.requireHaptics()), scheduler_(services.requireScheduler()) {}

ActionFeedback::~ActionFeedback() {
    pendingHaptic_.cancel();
    clearHighlight_.cancel();
}

void ActionFeedback::report(const std::string& label, bool haptics) {
    if (store_.gesturesPaused()) return;
    if (store_.showGestureFeedback() && store_.onGestureFeedback()) store_.onGestureFeedback()(label);
    if (!haptics || !store_.gestureHaptics()) return;

    cancelPendingHaptic();
    haptics_.performGenericPulse();
    if (store_.gestureHapticPulses() != 2) return;
    pendingHaptic_ = scheduler_.after(secondPulseDelay, lifetime_.guard([](ActionFeedback& self) {
        if (!self.store_.gestureHaptics() || self.store_.gesturesPaused()) return;
        self.pendingHaptic_ = {};
        self.haptics_.performGenericPulse();
    }));
}

void ActionFeedback::cancelPendingHaptic() {
    pendingHaptic_.cancel();
    pendingHaptic_ = {};
}

void ActionFeedback::highlight(const std::string& trigger) {
    store_.setLastGesture(trigger);
    store_.setFlashing(trigger);
    clearHighlight_.cancel();
    clearHighlight_ = scheduler_.after(highlightDuration, lifetime_.guard([](ActionFeedback& self) {
        self.clearHighlight_ = {};
        self.store_.setFlashing(std::nullopt);
    }));
}

} // namespace corvane
