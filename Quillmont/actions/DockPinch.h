#pragma once

#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/input/GestureActions.h"
#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Units.h"
#include "platform/InputEvent.h"
#include "platform/MultitouchDevice.h"

#include <cstdint>
#include <optional>

namespace corvane {

class SettingsModel;
class SystemActions;
class SystemProbes;

namespace platform {
class EventServices;
class Scheduler;
}

// The synthetic Dock pinch: turns the continuous pinch frames of a pinch assigned to show the
// app launcher into Dock-swipe events that follow the fingers, and finishes the pinch: a
// completed pinch opens the app launcher, or, when it undid an earlier pinch, dismisses the
// search panel that shows. One device at a time owns the pinch. Main thread.
//
// Delayed finishing work checks terminalGeneration(), which every claim, finish and cancel
// advances, so that a newer pinch (or a cancel) silences the work of an older one.
class DockPinch final : public DockPinchControl {
public:
    using Phase = Recognizer::DockPinchPhase;

    // The Dock-swipe event's makeup.
    static constexpr std::uint32_t dockSwipeEventType = 30;
    static constexpr std::uint32_t hidDockSwipeType = 23;
    static constexpr std::uint32_t hidChildType = 9;
    static constexpr std::uint32_t motionField = 0x170001;
    static constexpr std::uint32_t offsetField = 0x170002;
    static constexpr std::uint32_t gestureField = 0x170005;
    static constexpr std::int64_t dockSwipeMotion = 3;
    // When the terminal event goes out again, and when the completed pinch's action follows.
    static constexpr Seconds repeatDelay = 0.2;
    static constexpr Seconds followUpDelay = 0.45;

    // What the pinch needs besides the events and the clock: the settings (the apps launcher), the
    // probes (whether the search panel shows) and the system actions (opening the launcher).
    struct Parts {
        const SettingsModel& settings;
        SystemProbes& probes;
        SystemActions& system;
    };

    DockPinch(Parts parts, platform::EventServices& events, platform::Scheduler& scheduler);
    DockPinch(const DockPinch&) = delete;
    DockPinch& operator=(const DockPinch&) = delete;

    // Follows one frame of `device`'s pinch; `action` is the kind the pinch resolves to. True
    // when the frame was taken (claimed, followed or finished).
    bool send(const Recognizer::DockPinchFrame& frame, platform::MultitouchDevice device,
              std::optional<ActionKind> action) override;
    // Ends the pinch with an `ended` or `cancelled` event now and again shortly after; a
    // completed (`ended`) pinch then opens the apps or dismisses the search panel.
    void finish(Phase phase, double offset);
    // Cancels the pinch a device owns; without an owner, silences the delayed work of the pinch
    // that finished last.
    void cancel() override;

    // Whether the Dock-swipe events can be built on this system: a built event reads back its
    // offset. Found out on first use.
    bool probeSucceeded();

    std::optional<platform::MultitouchDevice> owner() const { return owner_; }
    double sign() const { return sign_; }
    std::int64_t terminalGeneration() const { return terminalGeneration_; }
    bool shouldShowApps() const { return shouldShowApps_; }

private:
    // A Dock-swipe event carrying its HID event, or none when something cannot be made.
    std::optional<platform::GestureEvent> makeEvent(Phase phase, double offset);
    void post(Phase phase, double offset);
    void followUp(bool showApps);

    Parts parts_;
    platform::EventServices& events_;
    platform::Scheduler& scheduler_;
    KeyPoster keys_;
    std::optional<platform::MultitouchDevice> owner_;
    double sign_ = 1.0;
    std::int64_t terminalGeneration_ = 0;
    bool shouldShowApps_ = true;
    std::optional<bool> probeSucceeded_;
    Lifetime<DockPinch> lifetime_{*this};
};

} // namespace corvane
