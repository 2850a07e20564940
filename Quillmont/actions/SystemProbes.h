#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {
class Accessibility;
class Screens;
class WindowServer;
struct Services;
}

// Questions about the desktop that decide what a gesture means. They keep no state, read the
// window list, the screens and the Accessibility interface afresh on every call, and answer
// none or false when something they need is unavailable. Main thread.
class SystemProbes {
public:
    explicit SystemProbes(const platform::Services& services);

    // The profile that applies while this application is frontmost: its bundle identifier when it
    // shows a window of its own (at least 48 × 48 points of it, or all of a smaller one, on one
    // screen), none for the desktop. The Finder without a focused window counts as the desktop.
    std::optional<std::string> gestureProfileID(const std::optional<platform::RunningApplication>& application);

    // The process showing the system's search or apps panel, when one is on screen: with
    // `appsOnly`, only a panel that shows the apps filter bar counts.
    std::optional<std::int32_t> visibleSpotlightPanelPID(bool appsOnly);

    // Whether the system's Show Desktop mode has pushed the windows aside: some normal window
    // shows only a thin strip of itself at a screen edge.
    bool desktopHasDisplacedWindows();

private:
    // The screens' frames in window-list coordinates (origin at the top left, y down).
    std::vector<Rect> screenRects();
    bool containsSpotlightControl(platform::AXElement element, int depth, bool appsOnly);

    platform::Accessibility& accessibility_;
    platform::WindowServer& windowServer_;
    platform::Screens& screens_;
    platform::Workspace& workspace_;
};

} // namespace corvane
