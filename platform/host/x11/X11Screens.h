#pragma once

#include "platform/Screens.h"
#include "platform/Subscription.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// The monitors of an X display as the program's screens: the primary monitor first (RandR's
// monitors; the whole root window when the server has no RandR 1.5). A screen's visible frame
// is the part windows may fill: the window manager's work area where it lies on that monitor
// alone, else the monitor less the panels' struts (see X11Geometry.h). The screen of the active
// window is the main screen. Display numbers come from the monitor's name, as the Qt screens'
// do, so saved layouts keep their displays.
//
// It also converts between the root window's pixels and the program's points: Accessibility
// coordinates have their origin at the primary monitor's top-left corner, and a point is
// `pixelsPerPoint` pixels (1 unless the desktop scales its user interface). Main thread.
class X11Screens final : public Screens {
public:
    struct Options {
        std::shared_ptr<XConnection> connection;
        X11Windows* windows = nullptr;
        // How many pixels make a point (Qt's device pixel ratio); none: 1.
        std::function<double()> pixelsPerPoint = nullptr;
    };

    explicit X11Screens(Options options);
    ~X11Screens() override;
    X11Screens(const X11Screens&) = delete;
    X11Screens& operator=(const X11Screens&) = delete;

    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

    // Root pixels to Accessibility coordinates (points) and back.
    Rect toPoints(const Rect& pixels);
    Point toPoints(Point pixels);
    Rect toPixels(const Rect& points);
    Point toPixels(Point points);
    // Accessibility coordinates to screen coordinates (origin bottom left of the first screen, y
    // up); the same flip takes them back.
    Point toScreen(Point points);

    // A stable, non-zero 32-bit number for a monitor's name.
    static std::uint32_t displayNumber(std::string_view name);

private:
    struct Monitor {
        Rect pixels;
        std::string name;
    };
    const std::vector<Monitor>& monitors();
    Screen screen(const Monitor& monitor, const Rect& visible, double firstHeight);
    std::vector<Rect> visible(const std::vector<Monitor>& list);
    double scale() const;

    Options options_;
    bool randr_ = false;
    std::uint8_t randrEvents_ = 0;
    bool stale_ = true;
    std::vector<Monitor> monitors_;
    Subscription events_;
};

} // namespace platform::host

} // namespace corvane
