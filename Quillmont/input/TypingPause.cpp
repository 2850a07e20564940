/*
 * Turns key presses and the secure-entry state into one paused-or-not condition kept in the
 * gesture pipeline. Key presses arrive through the tap's callback and move a deadline, while
 * secure entry is polled on each monitor refresh. Both go through setTypingPause(), which compares
 * the condition before and after the change and resets the pipeline only on the step from running
 * to paused.
 */
#include "Quillmont/input/TypingPause.h"

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/KeyboardEventTag.h"
#include "Quillmont/input/PipelineResetSteps.h"
#include "Quillmont/model/SettingsModel.h"
#include "platform/Scheduler.h"

namespace corvane {

std::shared_ptr<TypingPause> TypingPause::create(SettingsModel& store, GesturePipeline& pipeline,
                                                 platform::Scheduler& scheduler,
                                                 platform::InputMonitoring& inputMonitoring,
                                                 PipelineResetSteps& resetSteps) {
    return std::shared_ptr<TypingPause>(new TypingPause(store, pipeline, scheduler, inputMonitoring, resetSteps));
}

TypingPause::TypingPause(SettingsModel& store, GesturePipeline& pipeline, platform::Scheduler& scheduler,
                         platform::InputMonitoring& inputMonitoring, PipelineResetSteps& resetSteps)
    : store_(store),
      pipeline_(pipeline),
      scheduler_(scheduler),
      inputMonitoring_(inputMonitoring),
      resetSteps_(resetSteps) {}

void TypingPause::setTypingPause(std::optional<bool> secureInput, bool typed, bool clear) {
    if (typed && !store_.pauseGesturesWhileTyping()) {
        return;
    }
    double now = scheduler_.uptime();
    bool began = false;
    {
        auto state = pipeline_.lock();
        // Both tests use the same `now`, so time passing in between cannot look like a change. A
        // key at 10.0 pauses until 10.3; one at 10.2 finds the pause on and only moves the end to
        // 10.5; one at 10.6 begins a new pause and resets again.
        bool wasPaused = state->secureTyping || state->typingPauseUntil > now;
        if (secureInput) {
            state->secureTyping = *secureInput;
        }
        if (typed || clear) {
            // `clear` wins over `typed`; a deadline of 0 is never later than the uptime, so it
            // means no pause.
            state->typingPauseUntil = clear ? 0 : now + pauseAfterKeyPress;
        }
        bool isPaused = state->secureTyping || state->typingPauseUntil > now;
        began = isPaused && !wasPaused;
        if (began) {
            state->resetGesturePipeline(true);
        }
    }
    if (began) {
        // Runs after the block above has released the pipeline lock.
        resetSteps_.afterPipelineReset();
    }
}

void TypingPause::refreshTypingMonitor() {
    if (!store_.pauseGesturesWhileTyping()) {
        typingTap_.reset();
        // Passes false rather than none, because none would leave an earlier secure-entry pause
        // standing.
        setTypingPause(false, false, true);
    } else {
        if (!typingTap_ && inputMonitoring_.preflightListenEventAccess()) {
            // This object owns the tap and the tap owns the callback, so a strong pointer here
            // would be a cycle that keeps both alive.
            std::weak_ptr<TypingPause> weak = weak_from_this();
            typingTap_ = inputMonitoring_.createKeyDownListenTap(
                [weak](platform::TapEventType type, const platform::KeyboardEvent& event) {
                    if (auto self = weak.lock()) {
                        self->observeTyping(type, event);
                    }
                });
        }
        setTypingPause(inputMonitoring_.isSecureEventInputEnabled(), false, false);
    }
    // Written only on a change, so that a steady monitor wakes no observer of the store.
    bool available = typingTap_ != nullptr;
    if (store_.typingMonitorAvailable() != available) {
        store_.setTypingMonitorAvailable(available);
    }
}

void TypingPause::observeTyping(platform::TapEventType type, const platform::KeyboardEvent& event) {
    if (type == platform::TapEventType::tapDisabledByTimeout ||
        type == platform::TapEventType::tapDisabledByUserInput) {
        // The system switched the tap off (a slow callback or user input); it stays off until
        // enabled again.
        if (typingTap_) {
            typingTap_->setEnabled(true);
        }
        return;
    }
    if (type != platform::TapEventType::keyDown) {
        return;
    }
    // Either bit is enough. Shift or Option alone is not in the mask, so capital letters still
    // count as typing.
    bool shortcut = (event.flags & (commandFlag | controlFlag)) != 0;
    bool fromAnotherProcess = event.fields.integer(platform::eventField::eventSourceUnixProcessID) != 0;
    bool ours = event.fields.integer(platform::eventField::eventSourceUserData) == corvaneKeyboardEventTag;
    if (!shortcut && !fromAnotherProcess && !ours) {
        // None for secure entry keeps the state last polled, since a key press tells nothing about
        // it.
        setTypingPause(std::nullopt, true, false);
    }
}

} // namespace corvane
