#pragma once

#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/WindowElements.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11Windows.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
//    window) and "AXCloseButton", whose "AXPress" asks it to close. Minimising goes through
//    WM_CHANGE_STATE, showing again and "AXMain" through activation, full screen through
//    _NET_WM_STATE; "AXRaise" restacks it in front.
//  - Setting the position or size never waits. The frame asked for is what the window answers
//    from then on, and what the position and size set in the same turn of the main queue add
//    up to goes to the window manager as one request, from work posted to that queue
//    (_NET_MOVERESIZE_WINDOW with the frame's corner and the client area's size as its size
//    hints allow it, leaving the window manager's own maximised state first). A window whose size hints fix its size
//    keeps it and its "AXSize" is not settable. The server's news of the window tell when the window manager made the
//    change: it is reported then (observeFrameOutcomes). A window manager that answered with another frame and kept
//    quiet for a moment (settleTime) has the frame it gave reported as a mismatch; one that did nothing by the
//    element's messaging timeout (1 s unless set) gets the client's own configure request once, and the outcome is
//    reported a timeout after that.
//  - Other changes wait until the window manager has made them, or until it answered with
//    something else and then kept quiet for a moment, or until the element's messaging timeout
//    passes: such a call returns with the window where it ended up.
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
        // The main queue: frame requests go out from work posted to it, and the deadlines of
        // their answers run on it. Without one each position or size set goes out at once and
        // its answer is not followed.
        Scheduler* mainQueue = nullptr;
    };

    explicit X11Accessibility(Options options);
    ~X11Accessibility() override;
    X11Accessibility(const X11Accessibility&) = delete;
    X11Accessibility& operator=(const X11Accessibility&) = delete;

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
    Subscription observeFrameOutcomes(std::function<void(const FrameOutcome&)> observer) override;

    // Frame requests asked for and not yet settled, sent or not.
    std::size_t movesInFlight() const { return moves_.size(); }

    // The elements of a window and of its close button.
    static AXElement windowElement(std::uint32_t window);
    static AXElement closeButtonElement(std::uint32_t window);

private:
    using Kind = WindowElement::Kind;
    using Decoded = WindowElement;
    static Decoded decode(AXElement element);

    std::vector<X11Windows::Window> windowsOf(std::int32_t pid);
    std::optional<X11Windows::Window> focusedWindowOf(std::int32_t pid);
    bool applicationRuns(std::int32_t pid);
    AXResult<AXValue> applicationAttribute(std::int32_t pid, std::string_view attribute);
    AXResult<AXValue> windowAttribute(const X11Windows::Window& window, std::string_view attribute);
    AXError setApplicationAttribute(std::int32_t pid, std::string_view attribute, const AXValue& value);
    AXError setWindowAttribute(const X11Windows::Window& window, AXElement element, std::string_view attribute,
                               const AXValue& value);
    // A frame asked for and its request: where the frame's corner goes, the client area's size
    // asked for and the one its size hints allow (root pixels), and the frame the window
    // manager is expected to give.
    struct Move {
        AXElement element;
        Point frameOrigin;
        Size requested;
        Size clientSize;
        Rect expected;
        bool unmaximize = false;
        bool sent = false;
        bool configured = false;
        // The window's frame when the request went out: while it stays, nothing happened yet.
        Rect before;
        double deadline = 0;
        WorkItem timer;
    };
    AXError moveFrame(const X11Windows::Window& window, AXElement element, std::optional<Point> origin,
                      std::optional<Size> size);
    // The frame a window answers: the one asked for while its request is on its way.
    Rect frameOf(const X11Windows::Window& window) const;
    void sendMoves();
    void checkMoves();
    void moveDeadline(std::uint32_t id);
    void arm(std::uint32_t id, Move& move, double seconds);
    void settleMove(std::uint32_t id, const X11Windows::Window* window);
    // Waits (the element's timeout at most) until `reached` holds for the window, or it changed
    // otherwise and then stayed quiet, or it went away.
    void settle(std::uint32_t id, AXElement element, const std::function<bool(const X11Windows::Window&)>& reached);
    double timeout(AXElement element) const;
    bool supportsFullScreen();

    Options options_;
    MessagingTimeouts timeouts_;
    // The process of each window seen, for asking after the window is gone.
    std::map<std::uint32_t, std::int32_t> processes_;
    std::map<std::uint32_t, Move> moves_;
    bool sendPosted_ = false;
    bool checkPosted_ = false;
    std::map<std::uint64_t, std::function<void(const FrameOutcome&)>> observers_;
    std::uint64_t nextObserver_ = 0;
    Subscription events_;
    // Held weakly by posted work and timers, which do nothing once this is gone.
    std::shared_ptr<X11Accessibility*> lifetime_;
};

} // namespace platform::host

} // namespace corvane
