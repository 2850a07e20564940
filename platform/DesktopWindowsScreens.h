#pragma once

#include "platform/DesktopWindows.h"
#include "platform/Screens.h"

#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// Another screens port's screens (Qt's on Wayland, which reports whole outputs as available)
// with each screen's visible frame the usable area the desktop's own window list gives for the
// output of the same name (without panels and bars). A screen whose output the route does not
// tell, or a route without `workArea`, keeps the visible frame the inner port gives. The route's
// areas are in desktop coordinates (origin at the top left of the first screen, y down); screens
// have theirs at the bottom left of the first screen, y up. Main thread.
class DesktopWindowsScreens final : public Screens {
public:
    DesktopWindowsScreens(Screens& inner, DesktopWindows& windows);

    std::vector<Screen> screens() override;
    // The screen of the output the focused window is on, where the route tells it (the inner
    // port sees only this program's own windows); else the inner port's.
    std::optional<Screen> mainScreen() override;

    // A rectangle in desktop coordinates as screen coordinates, for a first screen this high.
    static Rect toScreen(const Rect& desktop, double firstHeight);

private:
    void useAreas(std::vector<Screen>& screens, double firstHeight);

    Screens& inner_;
    DesktopWindows& windows_;
};

} // namespace platform

} // namespace corvane
