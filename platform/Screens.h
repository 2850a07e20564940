#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

// One display as the screen list reports it. Frames are in screen coordinates: origin at the
// bottom-left corner of the first screen, y upwards.
struct Screen {
    Rect frame;
    // The frame without the menu bar and the Dock.
    Rect visibleFrame;
    // The display's 32-bit number; none when the system does not report one.
    std::optional<std::uint32_t> displayID;
    std::string name;

    friend bool operator==(const Screen&, const Screen&) = default;
};

// A display's number from its output name ("HDMI-1"): the same in every screens port, so that
// saved layouts find their displays again whichever port reported them. Never 0.
std::uint32_t displayNumberForName(std::string_view name);

// The attached displays. Main thread.
class Screens {
public:
    virtual ~Screens() = default;

    // Every screen; the first is the one with the menu bar, whose bottom-left corner is the
    // origin of screen coordinates.
    virtual std::vector<Screen> screens() = 0;
    // The screen that holds the window with keyboard focus; none without screens.
    virtual std::optional<Screen> mainScreen() = 0;
};

} // namespace platform

} // namespace corvane
