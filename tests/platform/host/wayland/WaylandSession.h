#pragma once

#include "TestWaylandClient.h"

#include "platform/EventServices.h"

#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::test {

// The desktop that scripts/with-wayland started ("KDE", "GNOME", "sway"); empty outside it.
inline std::string currentDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop ? desktop : "";
}

// What a window receives of ctrl+shift+k: the modifiers around the key, by the kernel's codes.
inline std::vector<TestWaylandClient::Key> controlShiftKKeys() {
    return {{KEY_LEFTCTRL, true}, {KEY_LEFTSHIFT, true},  {KEY_K, true},
            {KEY_K, false},       {KEY_LEFTSHIFT, false}, {KEY_LEFTCTRL, false}};
}

// A Shift tap: a headless seat gets its keyboard with the first key posted, and a window binds the
// keyboard only once the seat has one.
inline void tapShift(platform::EventServices& events) {
    constexpr std::uint16_t shiftKey = 56;
    for (bool down : {true, false}) {
        events.post(*events.createKeyboardEvent(std::nullopt, shiftKey, down), platform::EventTarget::hidEventTap());
    }
}

} // namespace corvane::test
