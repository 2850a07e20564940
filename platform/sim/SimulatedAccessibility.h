#pragma once

#include "platform/Accessibility.h"

#include <string>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;
class SimulatedElement;

// The Accessibility interface over the simulated desktop's element trees.
//
// Standard attributes the model answers itself:
//  - system-wide element: "AXRole", "AXFocusedApplication";
//  - application: "AXRole", "AXTitle", "AXWindows", "AXChildren" (windows, then added
//    children), "AXFocusedWindow", "AXMainWindow", "AXHidden" and "AXFrontmost" (both settable);
//  - window: "AXRole", "AXSubrole", "AXTitle", "AXPosition", "AXSize", "AXFrame",
//    "AXMinimized", "AXFullScreen", "AXMain", "AXFocused" (the last six but "AXFrame" settable),
//    and the action "AXRaise"; with title-bar buttons also "AXCloseButton",
//    "AXMinimizeButton", "AXZoomButton", "AXFullScreenButton" and the buttons in "AXChildren";
//  - title-bar button: "AXRole", "AXSubrole", "AXPosition", "AXSize" and the action "AXPress";
//  - an element made with addChild(): "AXParent".
// Size and position writes get what the window accepts (SimulatedWindow::acceptedSize());
// an "AXFullScreen" write starts the window's transition. The element at a position is found
// among an application's windows (front to back) and its added children, by their "AXPosition"
// and "AXSize".
// A standard attribute without a value answers noValue; an attribute neither standard nor
// stored answers attributeUnsupported; an element whose window closed or whose application
// quit answers invalidUIElement, and an application element of no running process
// cannotComplete.
class SimulatedAccessibility final : public Accessibility {
public:
    explicit SimulatedAccessibility(SimulatedDesktop& desktop) : desktop_(desktop) {}

    bool isTrusted() override;
    TrustSource trustSource() override;
    std::string untrustedReason() override;
    bool requestTrust(bool prompt) override;
    AXElement systemWideElement() override;
    AXElement applicationElement(std::int32_t processIdentifier) override;
    AXResult<AXValue> copyAttributeValue(AXElement element, std::string_view attribute) override;
    AXResult<bool> isAttributeSettable(AXElement element, std::string_view attribute) override;
    AXError setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) override;
    AXError performAction(AXElement element, std::string_view action) override;
    AXResult<AXElement> elementAtPosition(AXElement application, Point point) override;
    AXError setMessagingTimeout(AXElement element, double seconds) override;
    AXResult<std::int32_t> processIdentifier(AXElement element) override;
    bool canReadWindowNumbers() override;
    AXResult<std::uint32_t> windowNumber(AXElement element) override;

private:
    // The element a call may act on, or the error the call answers.
    AXResult<SimulatedElement*> reachable(AXElement element);
    // The standard attribute's answer; none when the attribute is not a standard one.
    std::optional<AXResult<AXValue>> standardAttribute(SimulatedElement& element, std::string_view attribute);
    std::optional<bool> standardSettable(SimulatedElement& element, std::string_view attribute);
    std::optional<AXError> setStandardAttribute(SimulatedElement& element, std::string_view attribute,
                                                const AXValue& value);
    AXError writeAttribute(AXElement element, std::string_view attribute, const AXValue& value);
    // The deepest element under the point among these and their children; none when none lies
    // there.
    std::optional<AXElement> hit(const std::vector<AXElement>& candidates, Point point);
    // How the effect log names the element.
    std::string describe(AXElement element) const;

    SimulatedDesktop& desktop_;
};

} // namespace platform::sim

} // namespace corvane
