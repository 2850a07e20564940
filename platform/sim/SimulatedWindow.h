#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/AXNames.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

namespace platform::sim {

class SimulatedApplication;
class SimulatedDesktop;
class SimulatedElement;

// One window of a simulated application: a window-server number, a layer, a frame in
// window-server (Accessibility) coordinates, and an Accessibility element whose "AXPosition",
// "AXSize", "AXMinimized", … read and change this same window.
//
// When the program resizes it, the window behaves as its application would: it keeps a minimum
// and maximum size, may keep a fixed size, may snap its size to a step (a terminal's character
// cell) and may fit itself to the visible frame of the screen it is on. Full screen is entered
// and left through a transition of fullScreenTransition seconds on the main queue, during which
// "AXFullScreen" still reads the old state and further requests are ignored.
class SimulatedWindow {
public:
    // The title-bar buttons, when the window has them (see setTitleBarButtons()).
    enum class Button { close, minimize, zoom };

    // How long entering or leaving full screen takes.
    static constexpr double fullScreenTransition = 0.7;
    // Where each title-bar button sits, from the window's top-left corner, and its size.
    static constexpr double buttonTop = 6;
    static constexpr Size buttonSize{14, 14};
    static constexpr std::array<double, 3> buttonLeft{8, 28, 48};

    SimulatedWindow(SimulatedDesktop& desktop, SimulatedApplication& application, std::uint32_t number,
                    SimulatedElement& element, Rect frame, std::string title);
    SimulatedWindow(const SimulatedWindow&) = delete;
    SimulatedWindow& operator=(const SimulatedWindow&) = delete;

    std::uint32_t number() const { return number_; }
    SimulatedApplication& application() const { return application_; }
    SimulatedElement& element() const { return element_; }
    AXElement elementHandle() const;

    const Rect& frame() const { return frame_; }
    SimulatedWindow& setFrame(Rect frame);
    const std::string& title() const { return title_; }
    SimulatedWindow& setTitle(std::string title);
    std::int64_t layer() const { return layer_; }
    SimulatedWindow& setLayer(std::int64_t layer);
    // The window server's alpha of the window: 0 fully transparent, 1 (the default) opaque.
    double alpha() const { return alpha_; }
    SimulatedWindow& setAlpha(double alpha);
    const std::string& subrole() const { return subrole_; }
    SimulatedWindow& setSubrole(std::string subrole);
    bool isMinimized() const { return minimized_; }
    SimulatedWindow& setMinimized(bool minimized);
    bool isFullScreen() const { return fullScreen_; }
    // Sets the state at once (set-up); the program's requests go through the transition.
    SimulatedWindow& setFullScreen(bool fullScreen);
    // Without full-screen support the window has no "AXFullScreen" and its green button zooms.
    SimulatedWindow& setFullScreenSupported(bool supported);
    bool isFullScreenSupported() const { return fullScreenSupported_; }
    // Starts entering or leaving full screen: after the transition the window fills its
    // screen's whole frame, or returns to the frame it had. False (and nothing happens) while a
    // transition runs, without full-screen support, or when the window is in that state already.
    bool requestFullScreen(bool fullScreen);
    bool isInFullScreenTransition() const { return transitionTarget_.has_value(); }
    // The green button without full screen: fills the visible frame of the window's screen, or
    // returns to the frame it had before.
    void zoom();

    // Limits the application applies when the program resizes the window.
    SimulatedWindow& setMinimumSize(std::optional<Size> size);
    SimulatedWindow& setMaximumSize(std::optional<Size> size);
    // A window that is not resizable keeps its size.
    SimulatedWindow& setResizable(bool resizable);
    bool isResizable() const { return resizable_; }
    // Sizes snap down to `base` plus whole steps (none: any size).
    SimulatedWindow& setSizeStep(std::optional<Size> step, Size base = {});
    // The window keeps within the visible frame of its screen: no larger than it, and its top
    // edge not above it (under the menu bar).
    SimulatedWindow& setClampedToScreen(bool clamped);
    // The size the application accepts for a requested size, where the window is now.
    Size acceptedSize(Size requested) const;
    // The origin the application accepts for a requested origin, at the window's current size.
    Point acceptedOrigin(Point requested) const;

    // Whether the window shows the close, minimize and zoom buttons in its title bar, as
    // "AXCloseButton", "AXMinimizeButton", "AXZoomButton" (also "AXFullScreenButton" while it
    // supports full screen) and first among its "AXChildren". Off by default.
    SimulatedWindow& setTitleBarButtons(bool shown);
    bool hasTitleBarButtons() const { return titleBarButtons_; }
    // The button's element (made on first use); null while the window has no buttons.
    SimulatedElement* button(Button which);
    // Where the button is (Accessibility coordinates).
    Rect buttonFrame(Button which) const;
    // Presses the button as a click would: closes, minimizes, or toggles full screen (zooms
    // without full-screen support). False when nothing happened.
    bool press(Button which);

    // Whether the window-number lookup answers for this window (it answers 0 when not).
    SimulatedWindow& setNumberReadable(bool readable);
    bool isNumberReadable() const { return numberReadable_; }
    // Desktop elements are left out of the window list.
    SimulatedWindow& setDesktopElement(bool desktopElement);
    bool isDesktopElement() const { return desktopElement_; }

    // Moves the window to another desktop (space) than the one shown, or back: off screen
    // there, though neither minimized nor hidden.
    SimulatedWindow& setOnOtherDesktop(bool onOther);
    bool isOnOtherDesktop() const { return onOtherDesktop_; }

    // Orders the window in front of every other window.
    void bringToFront();
    // Closes the window: it leaves the window list and its element becomes invalid.
    void close();
    bool isOpen() const { return open_; }
    // Listed by the window server: open, not minimized, its application running and shown, on
    // the desktop shown.
    bool isOnScreen() const;

private:
    friend class SimulatedApplication;
    friend class SimulatedDesktop;

    SimulatedDesktop& desktop_;
    SimulatedApplication& application_;
    std::uint32_t number_;
    SimulatedElement& element_;
    Rect frame_;
    std::string title_;
    std::int64_t layer_ = 0;
    double alpha_ = 1;
    std::string subrole_ = AXSubrole::standardWindow;
    bool minimized_ = false;
    bool fullScreen_ = false;
    bool fullScreenSupported_ = true;
    std::optional<bool> transitionTarget_;
    std::optional<Rect> frameBeforeFullScreen_;
    std::optional<Rect> frameBeforeZoom_;
    std::optional<Size> minimumSize_;
    std::optional<Size> maximumSize_;
    bool resizable_ = true;
    std::optional<Size> sizeStep_;
    Size sizeBase_;
    bool clampedToScreen_ = false;
    bool titleBarButtons_ = false;
    std::array<SimulatedElement*, 3> buttons_{};
    // Held weakly by the delayed end of a transition.
    std::shared_ptr<SimulatedWindow*> token_ = std::make_shared<SimulatedWindow*>(this);
    bool numberReadable_ = true;
    bool desktopElement_ = false;
    bool onOtherDesktop_ = false;
    bool open_ = true;
};

} // namespace platform::sim

} // namespace corvane
