#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace corvane {

namespace platform {

// The Dock's private notification function: sends the named notification (for example
// "com.apple.launchpad.toggle") to the Dock, without user info. Synchronous. Main thread.
using DockNotificationFunction = std::function<void(std::string_view notification)>;

// The Dock. Main thread.
class Dock {
public:
    // Where the notification function lives.
    static constexpr std::string_view notificationLibraryPath =
        "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/ApplicationServices";
    static constexpr std::string_view notificationSymbol = "CoreDockSendNotification";

    virtual ~Dock() = default;

    // Opens the library with lazy binding (never closed) and looks up the notification
    // function; none when the library cannot be opened or the symbol is missing. The caller
    // resolves it once and keeps it. Where it is missing, the fallback is opening an
    // application (Workspace::openApplication with a new instance and arguments). Restarting
    // the Dock is a child process of its own ("/usr/bin/killall" with "Dock", see
    // ChildProcesses).
    virtual std::optional<DockNotificationFunction> notificationFunction() = 0;
};

} // namespace platform

} // namespace corvane
