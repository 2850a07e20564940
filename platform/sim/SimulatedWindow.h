#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"

#include <cstdint>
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
class SimulatedWindow {
public:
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
    const std::string& subrole() const { return subrole_; }
    SimulatedWindow& setSubrole(std::string subrole);
    bool isMinimized() const { return minimized_; }
    SimulatedWindow& setMinimized(bool minimized);
    bool isFullScreen() const { return fullScreen_; }
    SimulatedWindow& setFullScreen(bool fullScreen);

    // Limits the application applies when the program resizes the window.
    SimulatedWindow& setMinimumSize(std::optional<Size> size);
    SimulatedWindow& setMaximumSize(std::optional<Size> size);
    // The size the application accepts for a requested size.
    Size acceptedSize(Size requested) const;

    // Whether the window-number lookup answers for this window (it answers 0 when not).
    SimulatedWindow& setNumberReadable(bool readable);
    bool isNumberReadable() const { return numberReadable_; }
    // Desktop elements are left out of the window list.
    SimulatedWindow& setDesktopElement(bool desktopElement);
    bool isDesktopElement() const { return desktopElement_; }

    // Orders the window in front of every other window.
    void bringToFront();
    // Closes the window: it leaves the window list and its element becomes invalid.
    void close();
    bool isOpen() const { return open_; }
    // Listed by the window server: open, not minimized, its application running and shown.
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
    std::string subrole_ = "AXStandardWindow";
    bool minimized_ = false;
    bool fullScreen_ = false;
    std::optional<Size> minimumSize_;
    std::optional<Size> maximumSize_;
    bool numberReadable_ = true;
    bool desktopElement_ = false;
    bool open_ = true;
};

} // namespace platform::sim

} // namespace corvane
