#pragma once

#include "TestWaylandClient.h"

#include "platform/EventServices.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// Waits, with a bound in milliseconds, until the condition holds: reading the compositor's
// events, and whatever else the test's loop must run.
using WaitFor = std::function<bool(const std::function<bool()>& done, int milliseconds)>;

// Gives the window the keyboard and waits until every key posted before has arrived. A headless
// seat gets its keyboard with the first key posted, and a window binds the keyboard only once the
// seat has one: a Shift tap makes it; then a tap of the right Shift key marks the end, and once its
// release has come, nothing posted earlier is still on its way.
inline bool focusKeyboard(TestWaylandClient& client, platform::EventServices& events, const WaitFor& wait) {
    auto tap = [&](std::uint16_t keyCode) {
        for (bool down : {true, false}) {
            events.post(*events.createKeyboardEvent(std::nullopt, keyCode, down), platform::EventTarget::hidEventTap());
        }
    };
    constexpr std::uint16_t shiftKey = 56;
    constexpr std::uint16_t rightShiftKey = 60;
    tap(shiftKey);
    if (!wait([&] { return client.keyboardFocused(); }, 5000)) return false;
    const auto from = client.keys().size();
    tap(rightShiftKey);
    return wait(
        [&] {
            const auto keys = client.keysSince(from);
            return std::find(keys.begin(), keys.end(), TestWaylandClient::Key{KEY_RIGHTSHIFT, false}) != keys.end();
        },
        5000);
}

} // namespace corvane::test
