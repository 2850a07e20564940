#pragma once

#include "platform/AXElement.h"

#include <cstdint>
#include <map>
#include <optional>

namespace corvane {

class WindowManager;

namespace platform {
class Accessibility;
}

// Frozen windows: windows of other applications whose live copy floats above all others while
// the window itself is out of sight. Main thread only.
//
// This holds which windows are frozen. The mirror panels, their 1/60 s tick, the screen-capture
// permission request and the pin button arrive with the mirrors; the entry points are virtual so
// that the callers' tests can put a recording double in their place.
class PinOnTop {
public:
    static PinOnTop& shared();
    PinOnTop(platform::Accessibility& accessibility, WindowManager& windowManager);
    virtual ~PinOnTop();
    PinOnTop(const PinOnTop&) = delete;
    PinOnTop& operator=(const PinOnTop&) = delete;

    // Freezes the focused window, or unfreezes it when frozen. Whether it is frozen afterwards;
    // none without a focused window or when its number cannot be read.
    virtual std::optional<bool> toggleFocused();
    // Whether the focused window has a readable, non-zero number that is frozen.
    virtual bool isFocusedPinned();
    // Starts the pin button's repeating update, once.
    virtual void startButton();

    // Freezes or unfreezes the window of this element (nothing without its number or process).
    void toggle(platform::AXElement element);

private:
    struct Pinned {
        platform::AXElement el;
        std::int32_t pid;
    };

    std::optional<std::uint32_t> windowNumber(platform::AXElement element) const;
    std::optional<std::uint32_t> focusedWindowNumber();

    platform::Accessibility& accessibility_;
    WindowManager& windowManager_;
    std::map<std::uint32_t, Pinned> pinned_;
};

} // namespace corvane
