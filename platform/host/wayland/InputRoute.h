#pragma once

#include "ZadizezIved/Result.h"
#include "platform/InputEvent.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

namespace platform::host {

// One way into a Wayland session for synthetic keys, buttons and scrolls, spoken in the kernel's
// codes (KEY_A, BTN_LEFT): KWin's fake input, a remote-desktop session (GNOME's own or the
// portal's). It carries events and nothing else; WaylandEvents keeps the keys it holds.
class InputRoute {
public:
    using Fail = std::function<void(std::string why)>;
    enum class Axis { vertical, horizontal };

    virtual ~InputRoute() = default;

    // The route's name as the log says it ("KWin fake input").
    virtual std::string name() const = 0;
    // Gets ready to carry events; why not when it cannot. A route that breaks later (the
    // compositor gone, a session refused or closed) says why through `fail`, once, and only
    // while the route lives. Called once, before any event.
    virtual Status open(Fail fail) = 0;

    virtual void key(std::uint16_t code, bool down) = 0;
    virtual void button(std::uint16_t code, bool down) = 0;
    // Moves the pointer to a point in global coordinates.
    virtual void moveTo(Point location) = 0;
    // Wheel clicks; positive scrolls down (vertical) or right (horizontal), as Wayland counts.
    virtual void scroll(Axis axis, std::int32_t steps) = 0;
    // Hands over what is queued.
    virtual void flush() = 0;
};

} // namespace platform::host

} // namespace corvane
