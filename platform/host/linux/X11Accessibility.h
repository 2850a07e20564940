#pragma once

#include "platform/Accessibility.h"
#include "platform/host/linux/X11Screens.h"
#include "platform/host/linux/X11Windows.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace corvane {

namespace platform::host {

// Accessibility over an EWMH window manager: other applications' windows as elements, moved,
// minimised, raised and closed through the window manager.
//
//  - Trusted while an EWMH window manager answers (_NET_SUPPORTING_WM_CHECK); without one every
//    element call fails with apiDisabled, and the trust source says that a window manager is
//    what is missing.
//  - An application element per process (the window's process as X11Windows knows it; a window
//    whose process is not known belongs to none, and no application has the number 0): its
//    windows ("AXWindows", front to back) are its managed windows, its focused and main window
//    the active window when it is one of them, else its frontmost window that is not minimised;
//    "AXHidden" while every window is minimised; "AXTitle" the application's name.
//  - A window element answers "AXRole", "AXSubrole" (a normal window is "AXStandardWindow", a
//    dialog "AXDialog", a utility window, toolbar or menu "AXFloatingWindow"), "AXTitle",
//    "AXPosition" and "AXSize" (its frame with the decorations, in Accessibility coordinates),
//    "AXMinimized" (_NET_WM_STATE_HIDDEN), "AXFullScreen", "AXMain" and "AXFocused" (the active
//    window) and "AXCloseButton", whose "AXPress" asks it to close. Setting the position or size
//    asks the window manager to move the frame there (_NET_MOVERESIZE_WINDOW with the frame
//    extents taken off, leaving the window manager's own maximised state first); a window whose
//    size hints fix its size keeps it and its "AXSize" is not settable. Minimising goes through
//    WM_CHANGE_STATE, showing again and "AXMain" through activation, full screen through
//    _NET_WM_STATE; "AXRaise" restacks it in front.
//  - Each change waits until the window manager has made it, or until it answered with
//    something else and then kept quiet for a moment, or until the element's messaging timeout
//    passes (1 s unless set): a call returns with the window where it ended up.
//  - Window numbers are the X window ids. elementAtPosition finds the frontmost window on screen
//    at the point. A window that is gone answers invalidUIElement; an application that neither
//    runs nor shows a window, cannotComplete.
// Main thread.
class X11Accessibility final : public Accessibility {
public:
    struct Options {
        X11Windows* windows = nullptr;
        X11Screens* screens = nullptr;
        // The name of the application of a process; none when it is not known.
        std::function<std::optional<std::string>(std::int32_t pid)> applicationName = nullptr;
        // After the window manager answered a change with something else, how long it must stay
        // quiet before that counts as its answer.
        double settleTime = 0.1;
    };

    explicit X11Accessibility(Options options);

    bool isTrusted() override;
    bool requestTrust(bool prompt) override;
    TrustSource trustSource() override { return TrustSource::windowManager; }
    AXElement systemWideElement() override;
    AXElement applicationElement(std::int32_t processIdentifier) override;
    AXResult<AXValue> copyAttributeValue(AXElement element, std::string_view attribute) override;
    AXResult<bool> isAttributeSettable(AXElement element, std::string_view attribute) override;
    AXError setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) override;
    AXError performAction(AXElement element, std::string_view action) override;
    AXResult<AXElement> elementAtPosition(AXElement application, Point point) override;
    AXError setMessagingTimeout(AXElement element, double seconds) override;
    AXResult<std::int32_t> processIdentifier(AXElement element) override;
    bool canReadWindowNumbers() override { return true; }
    AXResult<std::uint32_t> windowNumber(AXElement element) override;

    // The elements of a window and of its close button.
    static AXElement windowElement(std::uint32_t window);
    static AXElement closeButtonElement(std::uint32_t window);

private:
    enum class Kind { none, systemWide, application, window, closeButton };
    struct Decoded {
        Kind kind = Kind::none;
        std::uint32_t value = 0;
    };
    static Decoded decode(AXElement element);

    std::vector<X11Windows::Window> windowsOf(std::int32_t pid);
    std::optional<X11Windows::Window> focusedWindowOf(std::int32_t pid);
    bool applicationRuns(std::int32_t pid);
    AXResult<AXValue> applicationAttribute(std::int32_t pid, std::string_view attribute);
    AXResult<AXValue> windowAttribute(const X11Windows::Window& window, std::string_view attribute);
    AXError setApplicationAttribute(std::int32_t pid, std::string_view attribute, const AXValue& value);
    AXError setWindowAttribute(const X11Windows::Window& window, AXElement element, std::string_view attribute,
                               const AXValue& value);
    AXError moveFrame(std::uint32_t id, AXElement element, std::optional<Point> origin, std::optional<Size> size);
    // Waits (the element's timeout at most) until `reached` holds for the window, or it changed
    // otherwise and then stayed quiet, or it went away.
    void settle(std::uint32_t id, AXElement element, const std::function<bool(const X11Windows::Window&)>& reached);
    double timeout(AXElement element) const;
    bool supportsFullScreen();

    Options options_;
    std::map<std::uint64_t, double> timeouts_;
    // The process of each window seen, for asking after the window is gone.
    std::map<std::uint32_t, std::int32_t> processes_;
};

} // namespace platform::host

} // namespace corvane
