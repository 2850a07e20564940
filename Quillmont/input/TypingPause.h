#pragma once

#include "ZadizezIved/Units.h"
#include "platform/EventTap.h"
#include "platform/InputMonitoring.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace corvane {

class GesturePipeline;
class PipelineResetSteps;
class Store;

namespace platform {
class Scheduler;
}

// Pauses gestures while the user types: for a short while after every key press (when the user
// wants that) and for as long as some application has secure keyboard entry on (a password
// field). Key presses are heard through a listen-only key-down tap, made and removed by
// refreshTypingMonitor(), which the application delegate calls at launch and from its
// maintenance tick; the same call re-reads secure entry.
//
// The pause itself lives in the gesture pipeline (typingPauseUntil, secureTyping), where the
// frame callback drops frames while it lasts. When a pause begins the pipeline is reset, the
// touches resting then are ignored until their fingers lift, and the reset steps run.
// Main thread.
class TypingPause : public std::enable_shared_from_this<TypingPause> {
public:
    // How long gestures stay paused after a key press.
    static constexpr Seconds pauseAfterKeyPress = 0.3;
    // Key presses with these modifiers are shortcuts, not typing.
    static constexpr std::uint64_t commandFlag = 0x100000;
    static constexpr std::uint64_t controlFlag = 0x40000;

    // The tap's callback holds the pause weakly, so it lives in a shared pointer.
    static std::shared_ptr<TypingPause> create(Store& store, GesturePipeline& pipeline, platform::Scheduler& scheduler,
                                               platform::InputMonitoring& inputMonitoring,
                                               PipelineResetSteps& resetSteps);
    TypingPause(const TypingPause&) = delete;
    TypingPause& operator=(const TypingPause&) = delete;

    // `secureInput`: the secure-entry state (none leaves it as it is); `typed`: a key was
    // pressed (ignored while pausing for typing is off); `clear`: the typing pause ends now.
    // A pause that begins resets the pipeline once; a key press during a pause only extends it.
    void setTypingPause(std::optional<bool> secureInput, bool typed, bool clear);

    // Makes or removes the key-down tap to match the store's setting, re-reads secure entry,
    // and publishes whether the monitor works. With the setting off every pause ends and secure
    // entry pauses nothing either. A tap that cannot be made (no Input Monitoring permission)
    // is tried again on the next call.
    void refreshTypingMonitor();

    // The tap's callback: re-enables a tap the system disabled, and reports the user's own key
    // presses. Shortcuts with Command or Control, keys posted by other processes and this
    // program's own tagged keys are not typing.
    void observeTyping(platform::TapEventType type, const platform::KeyboardEvent& event);

    bool isMonitoring() const { return typingTap_ != nullptr; }

private:
    TypingPause(Store& store, GesturePipeline& pipeline, platform::Scheduler& scheduler,
                platform::InputMonitoring& inputMonitoring, PipelineResetSteps& resetSteps);

    Store& store_;
    GesturePipeline& pipeline_;
    platform::Scheduler& scheduler_;
    platform::InputMonitoring& inputMonitoring_;
    PipelineResetSteps& resetSteps_;
    // The key-down tap with its run-loop source; none while the monitor is off or could not
    // be made.
    std::unique_ptr<platform::EventTap> typingTap_;
};

} // namespace corvane
