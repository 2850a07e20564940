#pragma once

#include <optional>

namespace corvane {

// What the window manager's "Freeze Window" action asks of the frozen-window controller, which
// sits a layer above it (PinOnTop, in windows/interaction/); the composition root hands the
// manager one. Main thread.
class FreezeWindowToggle {
public:
    virtual ~FreezeWindowToggle() = default;

    // Freezes the focused window, or unfreezes it when frozen. Whether it is frozen afterwards;
    // none (after the beep) without a focused window, or when its number cannot be read.
    virtual std::optional<bool> toggleFocused() = 0;

protected:
    FreezeWindowToggle() = default;
    FreezeWindowToggle(const FreezeWindowToggle&) = default;
    FreezeWindowToggle& operator=(const FreezeWindowToggle&) = default;
};

} // namespace corvane
