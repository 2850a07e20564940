#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;
class SimulatedElement;
class SimulatedWindow;

// One running application of the simulated desktop, with its windows and its Accessibility
// element ("AXWindows", "AXFocusedWindow", "AXMainWindow", "AXHidden", "AXFrontmost", …).
class SimulatedApplication {
public:
    SimulatedApplication(SimulatedDesktop& desktop, SimulatedElement& element, RunningApplication info);
    SimulatedApplication(const SimulatedApplication&) = delete;
    SimulatedApplication& operator=(const SimulatedApplication&) = delete;

    std::int32_t processIdentifier() const { return info_.processIdentifier; }
    const std::optional<std::string>& bundleIdentifier() const { return info_.bundleIdentifier; }
    const std::optional<std::string>& name() const { return info_.name; }
    // What the workspace reports for it.
    RunningApplication info() const { return info_; }
    SimulatedElement& element() const { return element_; }

    // A new window, in front of every other window and focused in its application.
    SimulatedWindow& addWindow(Rect frame, std::string title = {});
    // The open windows, front to back.
    std::vector<SimulatedWindow*> windows() const;
    // The window with keyboard focus in this application: the one last focused while it is
    // open and not minimized, else the frontmost such window; none when there is none.
    SimulatedWindow* focusedWindow() const;
    void focus(SimulatedWindow& window);

    // The application's "AXEnhancedUserInterface" (what assistive features switch on; it makes
    // windows animate their moves). A settable attribute once set here.
    void setEnhancedUserInterface(bool on);
    std::optional<bool> enhancedUserInterface() const;

    bool isHidden() const { return info_.isHidden; }
    void setHidden(bool hidden);
    bool isRunning() const { return running_; }
    // Quits: its windows close, it leaves the running applications and its element becomes
    // invalid.
    void terminate();

private:
    friend class SimulatedDesktop;
    friend class SimulatedWindow;

    SimulatedDesktop& desktop_;
    SimulatedElement& element_;
    RunningApplication info_;
    SimulatedWindow* focused_ = nullptr;
    bool running_ = true;
};

} // namespace platform::sim

} // namespace corvane
