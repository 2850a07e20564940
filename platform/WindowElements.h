#pragma once

#include "platform/AXElement.h"
#include "platform/Accessibility.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace corvane {

namespace platform {

// The elements of an Accessibility made from a desktop's window list (an X11 window manager's,
// a Wayland compositor's): the system-wide element, one element per application (by process),
// per window and per window's close button, each an identity that says which it is.
struct WindowElement {
    enum class Kind { none, systemWide, application, window, closeButton };
    Kind kind = Kind::none;
    std::uint32_t value = 0;

    static AXElement systemWide();
    static AXElement application(std::int32_t processIdentifier);
    static AXElement window(std::uint32_t window);
    static AXElement closeButton(std::uint32_t window);
    // What an element is; Kind::none for one no such Accessibility gives.
    static WindowElement decode(AXElement element);
};

// A window's attributes that are read, never set.
bool isReadOnlyWindowAttribute(std::string_view attribute);

// How long calls on each element wait for an answer: the element's own timeout, else the
// system-wide element's, else the default.
class MessagingTimeouts {
public:
    static constexpr double defaultTimeout = 1.0;

    // Fails (illegalArgument) for an element of no window list or a timeout that is negative
    // or not a number; 0 restores the default.
    AXError set(AXElement element, double seconds);
    double of(AXElement element) const;

private:
    std::map<std::uint64_t, double> timeouts_;
};

// The process of each window seen, so that an element still names its process after its window
// went away.
class WindowProcesses {
public:
    void note(std::uint32_t window, std::int32_t pid) { processes_[window] = pid; }
    // The process of an application's, a window's or a close button's element: `live` gives a
    // window's process while the window is there (none once it is gone).
    AXResult<std::int32_t> of(AXElement element,
                              const std::function<std::optional<std::int32_t>(std::uint32_t window)>& live);

private:
    std::map<std::uint32_t, std::int32_t> processes_;
};

// Whether a process runs (one of another user's counts).
bool processRuns(std::int32_t pid);

// Those who hear how frames set through Accessibility ended (Accessibility::observeFrameOutcomes).
class FrameOutcomeObservers {
public:
    using Observer = std::function<void(const Accessibility::FrameOutcome&)>;
    // Until the subscription ends (or these observers go).
    Subscription add(Observer observer);
    // Each observer hears it; an observer may add or end a subscription meanwhile.
    void tell(const Accessibility::FrameOutcome& outcome) const;

private:
    std::shared_ptr<std::map<std::uint64_t, Observer>> observers_ =
        std::make_shared<std::map<std::uint64_t, Observer>>();
    std::uint64_t next_ = 0;
};

} // namespace platform

} // namespace corvane
