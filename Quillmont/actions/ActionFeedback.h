#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"

#include <functional>
#include <string>

namespace corvane {

class SettingsModel;

namespace platform {
class Haptics;
struct Services;
}

// What the user senses when a gesture runs an action: its label in the action badge, one or
// two haptic pulses, and the highlight of the gesture's row in the settings window. It reads the
// feedback settings and the pause from the settings model, and writes the last and the
// highlighted gesture there. Main thread.
class ActionFeedback {
public:
    static constexpr Seconds secondPulseDelay = 0.14;
    static constexpr Seconds highlightDuration = 1.5;

    // Shows an action's label in the action badge.
    using ShowLabel = std::function<void(const std::string& label)>;

    ActionFeedback(SettingsModel& settings, const platform::Services& services);
    ~ActionFeedback();
    ActionFeedback(const ActionFeedback&) = delete;
    ActionFeedback& operator=(const ActionFeedback&) = delete;

    // Where labels go; none until the badge is set up (labels are then dropped).
    const ShowLabel& showLabel() const { return showLabel_; }
    void setShowLabel(ShowLabel showLabel) { showLabel_ = std::move(showLabel); }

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
    SettingsModel& settings_;
    ShowLabel showLabel_;
    platform::Haptics& haptics_;
    platform::Scheduler& scheduler_;
    platform::WorkItem pendingHaptic_;
    platform::WorkItem clearHighlight_;
    Lifetime<ActionFeedback> lifetime_{*this};
};

} // namespace corvane
