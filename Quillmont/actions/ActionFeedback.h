#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"

#include <string>

namespace corvane {

class Store;

namespace platform {
class Haptics;
struct Services;
}

// What the user senses when a gesture runs an action: its label in the action badge, one or
// two haptic pulses, and the highlight of the gesture's row in the settings window. Main thread.
class ActionFeedback {
public:
    static constexpr Seconds secondPulseDelay = 0.14;
    static constexpr Seconds highlightDuration = 1.5;

    ActionFeedback(Store& store, const platform::Services& services);
    ~ActionFeedback();
    ActionFeedback(const ActionFeedback&) = delete;
    ActionFeedback& operator=(const ActionFeedback&) = delete;

    // Shows the label and, when `haptics` allows it, pulses; nothing while gestures are paused.
    void report(const std::string& label, bool haptics);
    // Records the gesture as the last one and highlights it until 1.5 s after the last of a
    // quick series.
    void highlight(const std::string& trigger);

    // The scheduled second pulse, or an empty handle.
    const platform::WorkItem& pendingHaptic() const { return pendingHaptic_; }
    void cancelPendingHaptic();
    // The scheduled end of the highlight, or an empty handle.
    const platform::WorkItem& clearHighlight() const { return clearHighlight_; }

private:
    Store& store_;
    platform::Haptics& haptics_;
    platform::Scheduler& scheduler_;
    platform::WorkItem pendingHaptic_;
    platform::WorkItem clearHighlight_;
    Lifetime<ActionFeedback> lifetime_{*this};
};

} // namespace corvane
