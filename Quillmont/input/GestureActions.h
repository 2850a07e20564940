#pragma once

#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Recognizer.h"
#include "platform/MultitouchDevice.h"
#include "platform/Workspace.h"

#include <optional>
#include <string>

namespace corvane {

// What the gesture pipeline's main-thread side asks of the action dispatcher above it (Store, in
// actions/): the profile a frontmost application stands for, performing a recognized gesture,
// the action badge and the end of a held shortcut loop. Main thread only.
class GestureActions {
public:
    virtual ~GestureActions() = default;

    // The profile that applies while this application is frontmost (none: the desktop).
    virtual std::optional<std::string> gestureProfileID(
        const std::optional<platform::RunningApplication>& application) = 0;
    // Runs what the gesture means now (see Store::perform).
    virtual void perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                         std::optional<platform::MultitouchDevice> touchingDevice, bool global) = 0;
    // Shows the label in the action badge, with a haptic pulse when `haptics` allows.
    virtual void reportGestureAction(const std::string& label, bool haptics) = 0;
    // The fingers left this trackpad: ends the running shortcut loop when its lift ends it.
    virtual void liftedFrom(platform::MultitouchDevice device) = 0;
};

// The live Dock pinch as the frame dispatch drives it (DockPinch, in actions/). Main thread.
class DockPinchControl {
public:
    virtual ~DockPinchControl() = default;

    // Follows one frame of `device`'s pinch; `action` is the kind the pinch resolves to. True
    // when the frame was taken.
    virtual bool send(const Recognizer::DockPinchFrame& frame, platform::MultitouchDevice device,
                      std::optional<ActionKind> action) = 0;
    // Cancels the pinch a device owns.
    virtual void cancel() = 0;
};

} // namespace corvane
