/*
 * Reads a trackpad setting from the preferences and changes it by pressing its switch in System
 * Settings through the Accessibility interface, as a user would. A setEnabled call starts an
 * Attempt that opens the settings pane, retries the press up to a limit, then polls the preference
 * until it has the wanted value or the polls run out. The waits between steps are scheduled work,
 * and those of a cancelled attempt are cut to zero. Apart from that, the registry is read to list
 * the multitouch devices and those on Bluetooth.
 */
#include "Quillmont/input/AutomaticTrackpadSwitching.h"

#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/IORegistry.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <utility>

namespace corvane {

// One call of setEnabled(): a small state machine on the main queue whose waits are scheduled
// work. The scheduled work keeps the attempt alive; the attempt holds its owner weakly and stops
// without answering once the owner is gone.
class AutomaticTrackpadSwitching::Attempt : public std::enable_shared_from_this<Attempt> {
public:
    Attempt(std::weak_ptr<AutomaticTrackpadSwitching> owner, platform::Scheduler& scheduler, bool enabled,
            Completion completion, std::shared_ptr<platform::CancelState> cancel)
        : owner_(std::move(owner)),
          scheduler_(scheduler),
          enabled_(enabled),
          completion_(std::move(completion)),
          cancel_(std::move(cancel)) {}

    void begin() {
        auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        if (settled(*owner)) {
            return;
        }
        owner->workspace_.openURL(pointerControlSettings);
        if (!owner->accessibility_.isTrusted()) {
            // The pane stays open for the user to change the setting by hand.
            finish(false);
            return;
        }
        if (cancelled()) {
            finish(false);
            return;
        }
        attempt_ = 0;
        press();
    }

    // Ends a running wait at once (the attempt was cancelled).
    void interrupt() {
        // next_ is set only while a wait runs, so between waits this does nothing. Otherwise the
        // same step is scheduled again without delay, and that step decides how the attempt goes
        // on.
        if (next_ && pending_) {
            pending_.cancel();
            wait(0, next_);
        }
    }

private:
    using Step = void (Attempt::*)();

    // System Settings may still be opening, so the switch is looked for repeatedly.
    void press() {
        auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        if (auto toggle = owner->systemToggle()) {
            // The user may have changed the setting by hand meanwhile; pressing now would flip it
            // back.
            if (settled(*owner)) {
                return;
            }
            if (owner->accessibility_.performAction(*toggle, platform::AXAction::press) == platform::AXError::success) {
                verify();
                return;
            }
        }
        wait(pressRetryDelay, &Attempt::afterPressWait);
    }

    void afterPressWait() {
        auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        // The setting is read before the limit and the cancellation are looked at, so a change
        // made by hand during the last wait, or just before cancelling, still answers true.
        if (settled(*owner)) {
            return;
        }
        // attempt_ counts from 0: with a limit of 3, press() runs for 0, 1 and 2, and the wait
        // after the third ends in false.
        if (attempt_ == pressAttempts - 1 || cancelled()) {
            finish(false);
            return;
        }
        ++attempt_;
        press();
    }

    // The switch was pressed; the preference follows within about a second.
    void verify() {
        auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        poll_ = 0;
        if (settled(*owner)) {
            return;
        }
        wait(verificationDelay, &Attempt::afterPollWait);
    }

    void afterPollWait() {
        auto owner = owner_.lock();
        if (!owner) {
            return;
        }
        // With a limit of 3 polls, verify() reads at once and this step reads after each of three
        // waits, the last answering either way. Cancellation is not tested here: the remaining
        // polls run without delay, so the answer still reflects the setting as read.
        if (poll_ == verificationPolls - 1) {
            finish(owner->isEnabled() == enabled_);
            return;
        }
        ++poll_;
        if (settled(*owner)) {
            return;
        }
        wait(verificationDelay, &Attempt::afterPollWait);
    }

    // Answers true when the setting has the wanted value now.
    bool settled(AutomaticTrackpadSwitching& owner) {
        // A true return means finish() has already been called, so callers must stop there; going
        // on could press the switch again.
        if (owner.isEnabled() != enabled_) {
            return false;
        }
        finish(true);
        return true;
    }

    // A wait of a cancelled attempt ends at once.
    void wait(double seconds, Step next) {
        // There is one slot for the next step, so a step may start at most one wait and must
        // return after it. The shared pointer in the scheduled work is what keeps the attempt
        // alive once setEnabled has returned.
        next_ = next;
        auto self = shared_from_this();
        pending_ = scheduler_.after(cancelled() ? 0 : seconds, [self] { self->resume(); });
    }

    void resume() {
        // Both members are cleared before the step runs, because the step may call wait() and fill
        // them again; clearing afterwards would wipe out the new wait.
        Step next = std::exchange(next_, nullptr);
        pending_ = {};
        if (next) {
            (this->*next)();
        }
    }

    void finish(bool result) {
        // Taking the completion out makes a second call do nothing, and an empty completion is
        // never posted.
        auto completion = std::exchange(completion_, nullptr);
        if (!completion) {
            return;
        }
        // Answered on a later turn of the main queue, also when the answer is known at once.
        std::weak_ptr<AutomaticTrackpadSwitching> owner = owner_;
        scheduler_.post([owner, completion, result] {
            if (owner.lock()) {
                completion(result);
            }
        });
    }

    bool cancelled() const { return cancel_->isCancelled(); }

    std::weak_ptr<AutomaticTrackpadSwitching> owner_;
    platform::Scheduler& scheduler_;
    const bool enabled_;
    Completion completion_;
    std::shared_ptr<platform::CancelState> cancel_;
    platform::WorkItem pending_;
    Step next_ = nullptr;
    int attempt_ = 0;
    int poll_ = 0;
};

std::shared_ptr<AutomaticTrackpadSwitching> AutomaticTrackpadSwitching::create(platform::Preferences& preferencePort,
                                                                               platform::Workspace& workspace,
                                                                               platform::Accessibility& accessibility,
                                                                               platform::IORegistry& registry,
                                                                               platform::Scheduler& scheduler) {
    // Shared ownership is required: setEnabled passes weak_from_this(), which would be empty for
    // an object held otherwise, and the attempt would stop without answering.
    return std::shared_ptr<AutomaticTrackpadSwitching>(
        new AutomaticTrackpadSwitching(preferencePort, workspace, accessibility, registry, scheduler));
}

std::shared_ptr<AutomaticTrackpadSwitching> AutomaticTrackpadSwitching::create(const platform::Services& services) {
    return create(services.requirePreferences(), services.requireWorkspace(), services.requireAccessibility(),
                  services.requireRegistry(), services.requireScheduler());
}

AutomaticTrackpadSwitching::AutomaticTrackpadSwitching(platform::Preferences& preferencePort,
                                                       platform::Workspace& workspace,
                                                       platform::Accessibility& accessibility,
                                                       platform::IORegistry& registry, platform::Scheduler& scheduler)
    : preferences_(preferencePort),
      workspace_(workspace),
      accessibility_(accessibility),
      registry_(registry),
      scheduler_(scheduler) {}

bool AutomaticTrackpadSwitching::isEnabled() {
    // System Settings changes the value from another process, so the preferences are synchronized
    // before reading.
    preferences_.synchronize(preferences);
    auto value = preferences_.value(preferences, key);
    if (!value) {
        return false;
    }
    // The value may be stored as a boolean or a number; one that is neither reads as off, like a
    // missing one.
    auto number = value->numberIncludingBoolean();
    return number && *number != 0;
}

platform::WorkItem AutomaticTrackpadSwitching::setEnabled(bool enabled, Completion completion) {
    auto cancel = std::make_shared<platform::CancelState>();
    auto attempt = std::make_shared<Attempt>(weak_from_this(), scheduler_, enabled, std::move(completion), cancel);
    std::weak_ptr<Attempt> weakAttempt = attempt;
    // A weak pointer, since the attempt holds the cancel state and a strong one here would make a
    // cycle that frees neither.
    cancel->setOnCancel([weakAttempt] {
        if (auto running = weakAttempt.lock()) {
            running->interrupt();
        }
    });
    // Runs the first steps before returning, yet the completion is posted, so the caller has the
    // work item before it is answered.
    attempt->begin();
    return platform::WorkItem(std::move(cancel));
}

std::optional<platform::AXElement> AutomaticTrackpadSwitching::systemToggle() {
    auto running = workspace_.applicationsWithBundleIdentifier(std::string(systemSettingsBundleID));
    if (running.empty()) {
        return std::nullopt;
    }
    platform::AXElement application = accessibility_.applicationElement(running.front().processIdentifier);
    accessibility_.setMessagingTimeout(application, 0.25);
    auto windows = accessibility_.copyAttributeValue(application, platform::AXAttribute::windows);
    if (!windows.ok() || !windows.value || !windows.value->elements()) {
        return std::nullopt;
    }
    for (platform::AXElement window : *windows.value->elements()) {
        if (auto toggle = findToggle(window, toggleSearchDepth)) {
            return toggle;
        }
    }
    return std::nullopt;
}

std::optional<platform::AXElement> AutomaticTrackpadSwitching::findToggle(platform::AXElement element, int depth) {
    auto identifier = accessibility_.copyAttributeValue(element, platform::AXAttribute::identifier);
    // An element whose identifier cannot be read simply does not match, and its children are still
    // searched. The comparison comes before the depth test, so at depth 0 an element can match but
    // the search goes no deeper.
    if (identifier.ok() && identifier.value && identifier.value->text() &&
        *identifier.value->text() == toggleIdentifier) {
        return element;
    }
    if (depth > 0) {
        auto children = accessibility_.copyAttributeValue(element, platform::AXAttribute::children);
        if (children.ok() && children.value && children.value->elements()) {
            for (platform::AXElement child : *children.value->elements()) {
                if (auto toggle = findToggle(child, depth - 1)) {
                    return toggle;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<AutomaticTrackpadSwitching::Trackpads> AutomaticTrackpadSwitching::trackpads() {
    // None means the registry gave no answer; an empty list of services gives empty sets instead.
    auto services = registry_.matchingServices(multitouchDeviceClass);
    if (!services) {
        return std::nullopt;
    }
    Trackpads trackpads;
    for (const auto& service : *services) {
        if (!service.entryID) {
            continue;
        }
        // bluetooth is a subset of all: one Bluetooth device and one with another transport give
        // two entries in all and one in bluetooth.
        trackpads.all.insert(*service.entryID);
        auto transport = service.properties.find("Transport");
        if (transport != service.properties.end() && transport->second.text() &&
            *transport->second.text() == "Bluetooth") {
            trackpads.bluetooth.insert(*service.entryID);
        }
    }
    return trackpads;
}

std::optional<std::set<std::uint64_t>> AutomaticTrackpadSwitching::bluetoothTrackpads() {
    auto found = trackpads();
    if (!found) {
        return std::nullopt;
    }
    return std::move(found->bluetooth);
}

} // namespace corvane
