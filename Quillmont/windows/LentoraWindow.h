#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/Screens.h"

#include <optional>

namespace corvane {

namespace platform {
class Accessibility;
}

// One window of another application, known by its Accessibility element. Cheap to copy.
struct LentoraWindow {
    platform::AXElement el;

    // The window's frame from "AXPosition" and "AXSize" (Accessibility coordinates); none when
    // either cannot be read.
    std::optional<Rect> frame(platform::Accessibility& accessibility) const;
    // The screen that shows most of the window, else the main screen, else the first screen;
    // none only without screens.
    std::optional<platform::Screen> screen(platform::Accessibility& accessibility, platform::Screens& screens) const;

    // Moves and resizes the window to the frame (Accessibility coordinates), writing only what
    // differs: the size, then the position, and on a move to another screen the size once more
    // (the application may have fitted the first size to the screen the window was still on).
    // The application's enhanced user interface, which animates and fights such writes, is
    // switched off meanwhile. Failures are ignored; callers read `frame` to learn the outcome.
    void setFrame(const Rect& target, platform::Accessibility& accessibility, platform::Screens& screens) const;

    friend bool operator==(const LentoraWindow&, const LentoraWindow&) = default;
};

} // namespace corvane
