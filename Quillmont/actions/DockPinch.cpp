/*
 * Translates pinch frames into Dock-swipe events and posts them to the session event tap. send()
 * claims the pinch for a device on a began frame, posts each changed frame and passes the
 * remaining phases to finish(), which frees the owner, posts the terminal event and schedules its
 * repeat and the follow-up. makeEvent() builds the events for both posting and the probe.
 */
#include "Quillmont/actions/DockPinch.h"

#include "Quillmont/actions/SystemActions.h"
#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/model/SettingsModel.h"
#include "platform/EventServices.h"
#include "platform/Scheduler.h"

namespace corvane {

namespace {

constexpr std::string_view launcherToggle = "com.apple.launchpad.toggle";

} // namespace

DockPinch::DockPinch(Parts parts, platform::EventServices& events, platform::Scheduler& scheduler)
    : parts_(parts), events_(events), scheduler_(scheduler), keys_(events, scheduler) {}

bool DockPinch::send(const Recognizer::DockPinchFrame& frame, platform::MultitouchDevice device,
                     std::optional<ActionKind> action) {
    if (frame.phase == Phase::began) {
        // One pinch at a time: a began frame is refused while there is an owner, and the owner's
        // pinch carries on undisturbed.
        if (owner_ || action != ActionKind::showApps) return false;
        // Pinching in over the search panel belongs to the panel; undoing a pinch does not.
        if (!frame.resuming && frame.gesture == Gesture::fiveFingerPinchIn &&
            parts_.probes.visibleSpotlightPanelPID(false)) {
            return false;
        }
        owner_ = device;
        ++terminalGeneration_;
        // A fresh pinch runs negative and an undoing one positive: progress 0.25 is posted as
        // -0.25 or 0.25.
        sign_ = frame.resuming ? 1.0 : -1.0;
        shouldShowApps_ = !frame.resuming && !parts_.probes.visibleSpotlightPanelPID(true);
        post(Phase::began, frame.progress * sign_);
        return true;
    }
    // An empty owner differs from every device, so the later frames of a pinch that was never
    // claimed are refused here too.
    if (owner_ != device) return false;
    const double offset = frame.progress * sign_;
    if (frame.phase == Phase::changed) {
        post(Phase::changed, offset);
    } else {
        finish(frame.phase, offset);
    }
    return true;
}

void DockPinch::finish(Phase phase, double offset) {
    // Freed before the delayed work runs, so a new pinch can be claimed at once. If one is claimed
    // 0.3 seconds after an ended pinch, the repeat at 0.2 has gone out but the follow-up at 0.45
    // is dropped.
    owner_.reset();
    const std::int64_t generation = ++terminalGeneration_;
    const bool showApps = shouldShowApps_;
    post(phase, offset);
    scheduler_.after(repeatDelay, lifetime_.guard([generation, phase, offset](DockPinch& pinch) {
        if (pinch.terminalGeneration_ == generation) pinch.post(phase, offset);
    }));
    if (phase != Phase::ended) return;
    scheduler_.after(followUpDelay, lifetime_.guard([generation, showApps](DockPinch& pinch) {
        if (pinch.terminalGeneration_ == generation) pinch.followUp(showApps);
    }));
}

void DockPinch::cancel() {
    if (owner_) {
        finish(Phase::cancelled, 0);
    } else {
        ++terminalGeneration_;
    }
}

void DockPinch::followUp(bool showApps) {
    if (showApps) {
        const auto& launcher = parts_.settings.appsLauncherPath();
        // Probed again because the panel may have come up since the pinch was claimed; the
        // launcher is then left alone.
        if (launcher && !parts_.probes.visibleSpotlightPanelPID(true)) {
            parts_.system.toggleDockAction(std::string(launcherToggle), *launcher, {});
        }
        return;
    }
    if (auto panel = parts_.probes.visibleSpotlightPanelPID(false)) keys_.dismissSearchPanel(*panel);
}

std::optional<platform::GestureEvent> DockPinch::makeEvent(Phase phase, double offset) {
    platform::HIDEventBridge* bridge = events_.hidEventBridge();
    if (!bridge) return std::nullopt;
    const std::uint64_t timestamp = events_.eventTimestamp();
    auto event = events_.createEvent();
    if (!event) return std::nullopt;
    event->type = dockSwipeEventType;
    // The phase sits in the option bits from bit 24 up, so a raw value of 2 would become
    // 0x2000000.
    auto hid = bridge->create(hidDockSwipeType, timestamp, phase.rawValue() << 24);
    if (!hid) return std::nullopt;
    hid->setIntegerValue(motionField, dockSwipeMotion);
    hid->setFloatValue(offsetField, offset);
    hid->setIntegerValue(gestureField, dockSwipeMotion);
    // Only terminal events carry a child event; if it cannot be made, the whole event is given up
    // rather than posted without it.
    if (phase == Phase::ended || phase == Phase::cancelled) {
        auto child = bridge->create(hidChildType, timestamp, 0);
        if (!child) return std::nullopt;
        hid->appendEvent(std::move(*child));
    }
    bridge->setHIDEvent(*event, *hid);
    return event;
}

void DockPinch::post(Phase phase, double offset) {
    if (auto event = makeEvent(phase, offset)) {
        events_.post(*event, platform::EventTarget::sessionEventTap());
    }
}

bool DockPinch::probeSucceeded() {
    if (!probeSucceeded_) {
        auto event = makeEvent(Phase::changed, 0.5);
        platform::HIDEventBridge* bridge = events_.hidEventBridge();
        auto readBack = event && bridge ? bridge->copyHIDEvent(*event) : std::nullopt;
        // 0.5 is exact in binary, so comparing for equality is sound. Nothing is posted, and a
        // failure is remembered just like a success.
        probeSucceeded_ = readBack && readBack->floatValue(offsetField) == 0.5;
    }
    return *probeSucceeded_;
}

} // namespace corvane
