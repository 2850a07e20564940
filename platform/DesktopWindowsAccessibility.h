#pragma once

#include "platform/Accessibility.h"
#include "platform/DesktopWindows.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/WindowElements.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// Accessibility over a desktop's own window list (DesktopWindows): other applications' windows as
// elements, moved, minimised, focused, raised and closed by the route's requests. The same
// element model as on an X11 window manager (X11Accessibility):
//
//  - Trusted while the route answers; the trust source is the desktop (nothing this program's
//    settings grant), and untrustedReason says what is missing and what to do (the route's
//    unavailableReason). Untrusted, every element call fails with apiDisabled.
//  - An application element per process (a window whose process the desktop does not name
//    belongs to none): its windows ("AXWindows", front to back) are its normal windows, its
//    focused and main window the focused window when it is one of them, else its frontmost
//    window that is not minimised; "AXHidden" while every window is minimised; "AXTitle" the
//    application's name; "AXFrontmost" while it has the focused window.
//  - A window element answers "AXRole", "AXSubrole" ("AXStandardWindow" for a normal window),
//    "AXTitle", "AXPosition" and "AXSize" (its frame with decorations, in the desktop's
//    coordinates, which are Accessibility's), "AXMinimized", "AXFullScreen", "AXMain" and
//    "AXFocused" (the focused window) and "AXCloseButton", whose "AXPress" asks it to close;
//    "AXRaise" brings it to the front. What the route cannot do is not settable.
//  - Requests never wait: true from the route is success, and the list shows the outcome when the
//    desktop made the change.
//  - The position and size set in one turn of the main queue go to the route as one setFrame,
//    from work posted to that queue; until the list shows the desktop's answer the window
//    answers the frame asked for. The outcome is reported (observeFrameOutcomes) once the list
//    shows the frame asked for, or another one the desktop then kept for a moment (settleTime),
//    or when the element's messaging timeout (1 s unless set) passed.
//  - A route that does not let programs move windows (no `frames`) has no settable position or
//    size: setting them fails (cannotComplete), and the diagnostics say so once.
//  - Window numbers are the route's ids. elementAtPosition finds the frontmost window on screen
//    at the point (where the route tells frames). A window that is gone answers
//    invalidUIElement; an application that neither runs nor shows a window, cannotComplete.
// Main thread.
class DesktopWindowsAccessibility final : public Accessibility {
public:
    struct Options {
        DesktopWindows* windows = nullptr;
        // Frame requests go out from work posted to it, and their deadlines run on it.
        Scheduler* mainQueue = nullptr;
        // Where the one line about windows that cannot be moved goes.
        Diagnostics* diagnostics = nullptr;
        // The name of the application of a process; none when it is not known.
        std::function<std::optional<std::string>(std::int32_t pid)> applicationName = nullptr;
        // After the desktop answered a frame request with another frame, how long it must keep
        // it before that counts as its answer.
        double settleTime = 0.1;
    };

    explicit DesktopWindowsAccessibility(Options options);
    ~DesktopWindowsAccessibility() override;
    DesktopWindowsAccessibility(const DesktopWindowsAccessibility&) = delete;
    DesktopWindowsAccessibility& operator=(const DesktopWindowsAccessibility&) = delete;

    bool isTrusted() override;
    bool requestTrust(bool prompt) override;
    TrustSource trustSource() override { return TrustSource::windowManager; }
    std::string untrustedReason() override;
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
    static AXElement windowElement(std::uint32_t window) { return WindowElement::window(window); }
    static AXElement closeButtonElement(std::uint32_t window) { return WindowElement::closeButton(window); }

    // The line said once when a window is to move and the route cannot move windows.
    static std::string cannotMoveLine(const std::string& routeName);

private:
    bool can(std::uint32_t ability) const;
    std::optional<DesktopWindow> window(std::uint32_t id);
    std::vector<DesktopWindow> windowsOf(std::int32_t pid);
    std::optional<DesktopWindow> focusedWindowOf(std::int32_t pid);
    bool applicationRuns(std::int32_t pid);
    AXResult<AXValue> applicationAttribute(std::int32_t pid, std::string_view attribute);
    AXResult<AXValue> windowAttribute(const DesktopWindow& window, std::string_view attribute);
    AXError setApplicationAttribute(std::int32_t pid, std::string_view attribute, const AXValue& value);
    AXError setWindowAttribute(const DesktopWindow& window, AXElement element, std::string_view attribute,
                               const AXValue& value);

    // A frame asked for: the frame, and once it went out, the window's frame then (while it
    // stays, the desktop has not answered yet).
    struct Move {
        AXElement element;
        Rect asked;
        bool sent = false;
        std::optional<Rect> before;
        double deadline = 0;
        WorkItem timer;
    };
    AXError moveFrame(const DesktopWindow& window, AXElement element, std::optional<Point> origin,
                      std::optional<Size> size);
    // The frame a window answers: the one asked for while its request is on its way.
    std::optional<Rect> frameOf(const DesktopWindow& window) const;
    void sendMoves();
    void checkMoves();
    void arm(std::uint32_t id, Move& move, double seconds);
    void settleMove(std::uint32_t id);
    void changed();

    Options options_;
    MessagingTimeouts timeouts_;
    // The process of each window seen, for asking after the window is gone.
    std::map<std::uint32_t, std::int32_t> processes_;
    std::map<std::uint32_t, Move> moves_;
    bool sendPosted_ = false;
    bool checkPosted_ = false;
    bool saidCannotMove_ = false;
    std::map<std::uint64_t, std::function<void(const FrameOutcome&)>> observers_;
    std::uint64_t nextObserver_ = 0;
    Subscription changes_;
    // Held weakly by posted work and timers, which do nothing once this is gone.
    std::shared_ptr<DesktopWindowsAccessibility*> lifetime_;
};

} // namespace platform

} // namespace corvane
