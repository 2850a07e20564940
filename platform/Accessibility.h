#pragma once

#include "platform/AXElement.h"
#include "platform/AXValue.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {

// The Accessibility interface: reading and changing other applications' user interface.
// Every call blocks until the target application answers or the element's messaging timeout
// passes. Without the user's trust every element call fails with apiDisabled. Main thread.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this program is trusted for Accessibility.
    virtual bool isTrusted() = 0;
    // The same answer; with `prompt`, an untrusted program also asks the system to show the
    // dialog that leads the user to the setting.
    virtual bool requestTrust(bool prompt) = 0;

    // What trust rests on: the user's permission, which the system's setting grants, or (on an
    // X11 desktop) a window manager that must run for other applications' windows to be
    // managed at all, which no setting of this program can grant.
    enum class TrustSource { userPermission, windowManager };
    virtual TrustSource trustSource() { return TrustSource::userPermission; }
    // While untrusted, where the system can say: one line saying what is missing and what the
    // user can do about it (a desktop's extension to turn on, a script to allow); empty when
    // there is nothing more to say than the trust source.
    virtual std::string untrustedReason() { return {}; }

    // The element that stands for the whole system (focused application, focused element).
    virtual AXElement systemWideElement() = 0;
    // The element of the application with this process identifier. Always a handle; calls on it
    // fail when no such application runs.
    virtual AXElement applicationElement(std::int32_t processIdentifier) = 0;

    virtual AXResult<AXValue> copyAttributeValue(AXElement element, std::string_view attribute) = 0;
    virtual AXResult<bool> isAttributeSettable(AXElement element, std::string_view attribute) = 0;
    virtual AXError setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) = 0;
    virtual AXError performAction(AXElement element, std::string_view action) = 0;
    // The element of the application's user interface at a point in Accessibility coordinates
    // (origin at the top left of the first screen, y down): the deepest one whose frame holds it.
    // Fails (noValue) when none of the application's elements lies there. Asked of the
    // system-wide element, the element in front at the point, whichever application shows it.
    virtual AXResult<AXElement> elementAtPosition(AXElement application, Point point) = 0;
    // How long calls on this element wait for an answer; 0 restores the default. The
    // system-wide element's timeout applies to every element without one of its own.
    virtual AXError setMessagingTimeout(AXElement element, double seconds) = 0;
    // The process identifier of the application the element belongs to.
    virtual AXResult<std::int32_t> processIdentifier(AXElement element) = 0;

    // Whether the private lookup of a window element's window-server number exists.
    virtual bool canReadWindowNumbers() = 0;
    // The window-server number of a window element. Fails (and some windows answer 0) when the
    // number cannot be read.
    virtual AXResult<std::uint32_t> windowNumber(AXElement element) = 0;

    // How a window's frame, set through "AXPosition" and "AXSize", ended where the system
    // carries such a change out after the call returned (an X11 window manager answers in its
    // own time): the frame asked for and the one the window has (Accessibility coordinates;
    // none once it went away), and whether that is the one asked for (within the window's size
    // increments). Until then the window answers the frame asked for.
    struct FrameOutcome {
        AXElement window;
        Rect asked;
        std::optional<Rect> ended;
        bool reached = false;
    };
    // Hears each such outcome until the subscription ends. Where changes are done when the call
    // returns, nothing is ever heard.
    virtual Subscription observeFrameOutcomes(std::function<void(const FrameOutcome&)> observer) {
        (void)observer;
        return {};
    }
};

} // namespace platform

} // namespace corvane
