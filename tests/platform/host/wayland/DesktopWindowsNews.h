#pragma once

#include "platform/DesktopWindows.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace corvane::test {

// Reads the compositor's news on the connection, waiting on its socket with a bound (as the X11
// tests wait on the server's events), until the condition holds; whether it came to hold.
inline bool readNewsUntil(platform::host::WaylandConnection& connection, const std::function<bool()>& done,
                          double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        connection.dispatch();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0 || !connection.isConnected()) return false;
        pollfd descriptor{.fd = connection.fileDescriptor(), .events = POLLIN, .revents = 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

// The window a route lists with that app id; none when it lists none.
inline std::optional<platform::DesktopWindow> windowWithAppId(platform::DesktopWindows& windows,
                                                              const std::string& appId) {
    for (const auto& window : windows.windows()) {
        if (window.appId == appId) return window;
    }
    return std::nullopt;
}

} // namespace corvane::test
