#pragma once

#include "platform/AXElement.h"

#include <cstdint>
#include <map>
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

} // namespace platform

} // namespace corvane
