#pragma once

#include "platform/AXElement.h"
#include "platform/AXValue.h"
#include "platform/sim/SimulatedWindow.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;
class SimulatedApplication;

// One Accessibility element of the simulated desktop. Applications and windows own one each,
// whose standard attributes (role, title, windows, position, size, …) follow the model; tests
// add further attributes, settable flags, actions and child elements to any element, for
// example to build a panel with a search field or a settings pane with a switch.
class SimulatedElement {
public:
    // A button is one of a window's title-bar buttons.
    enum class Role { systemWide, application, window, button, custom };

    SimulatedElement(SimulatedDesktop& desktop, AXElement handle, std::int32_t processIdentifier, Role role);
    SimulatedElement(const SimulatedElement&) = delete;
    SimulatedElement& operator=(const SimulatedElement&) = delete;

    AXElement handle() const { return handle_; }
    std::int32_t processIdentifier() const { return processIdentifier_; }
    Role role() const { return role_; }
    // False once its window closed or its application quit; calls on it then fail.
    bool isValid() const { return valid_; }

    // Stored attributes (the model's standard attributes of applications and windows take
    // precedence over stored ones of the same name).
    SimulatedElement& set(std::string attribute, AXValue value, bool settable = false);
    SimulatedElement& remove(std::string_view attribute);
    SimulatedElement& setSettable(std::string attribute, bool settable = true);
    std::optional<AXValue> stored(std::string_view attribute) const;
    bool isStoredSettable(std::string_view attribute) const;

    // Called when the program sets the attribute; a result other than success refuses the
    // write. Without a handler a settable attribute simply stores the value.
    SimulatedElement& onSet(std::string attribute, std::function<AXError(const AXValue&)> handler);
    // The action's behaviour; its result is what the program's call returns.
    SimulatedElement& onAction(std::string action, std::function<AXError()> handler);

    // A new element of the same process, listed under "AXChildren", whose "AXParent" is this one.
    SimulatedElement& addChild();
    const std::vector<AXElement>& children() const { return children_; }

    // The last messaging timeout the program set, 0 when none.
    double messagingTimeout() const { return messagingTimeout_; }

private:
    friend class SimulatedDesktop;
    friend class SimulatedAccessibility;
    friend class SimulatedApplication;
    friend class SimulatedWindow;

    SimulatedDesktop& desktop_;
    AXElement handle_;
    std::int32_t processIdentifier_;
    Role role_;
    bool valid_ = true;
    SimulatedApplication* application_ = nullptr;
    SimulatedWindow* window_ = nullptr;
    SimulatedWindow::Button button_ = SimulatedWindow::Button::close;
    std::map<std::string, AXValue, std::less<>> attributes_;
    std::set<std::string, std::less<>> settable_;
    std::map<std::string, std::function<AXError(const AXValue&)>, std::less<>> setters_;
    std::map<std::string, std::function<AXError()>, std::less<>> actions_;
    std::vector<AXElement> children_;
    double messagingTimeout_ = 0;
};

} // namespace platform::sim

} // namespace corvane
