#pragma once

#include "platform/AXElement.h"

#include <cstdint>
#include <optional>

// The built-in window manager.
class WindowManager {
public:
    // A window that this program minimized itself, so that a later repopulation can bring it back.
    struct MinimizedWindow {
        platform::AXElement element;
        std::optional<std::uint32_t> id;       // its window number
        std::optional<std::uint32_t> display;  // the display that held its frame

        friend bool operator==(const MinimizedWindow&, const MinimizedWindow&) = default;
    };
};
