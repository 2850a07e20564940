/*
 * Builds a window list and a hot-key port over one shared bus object and hands both out in a
 * route. What must live as long as they do, the refusal subscription and a delayed availability
 * check, travels in the route's keep. The route is returned before the shell is known to answer,
 * so a missing extension shows up only through that check.
 */
#include "platform/host/GnomeShellRoute.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/gnome/GnomeShellBus.h"
#include "platform/host/gnome/GnomeShellHotKeys.h"
#include "platform/host/gnome/GnomeShellWindows.h"

#include <memory>
#include <string>

namespace corvane {

namespace platform::host {

namespace {

// How long the shell may take, after start, before the log says what is missing.
constexpr double answerSeconds = 5.0;

// What the route keeps besides its windows and hot keys.
struct Kept {
    std::shared_ptr<GnomeShellBus> bus;
    Subscription refusals;
    WorkItem check;
    // The pending check holds a plain pointer to the windows, so it must not fire once the route
    // is gone.
    ~Kept() { check.cancel(); }
};

} // namespace

std::optional<DesktopWindowsRoute> gnomeShellRoute(const DesktopWindowsSession& session) {
    if (!isWaylandSession(session.session) || !desktopNamed(session.session, "GNOME")) return std::nullopt;
    const char* address = session.environment ? session.environment("DBUS_SESSION_BUS_ADDRESS") : nullptr;
    auto kept = std::make_shared<Kept>();
    // An unset and an empty address both become nullopt.
    kept->bus = std::make_shared<GnomeShellBus>(address && *address ? std::optional<std::string>(address)
                                                                    : std::optional<std::string>());
    auto windows = std::make_unique<GnomeShellWindows>(kept->bus);
    auto hotKeys = std::make_unique<GnomeShellHotKeys>(kept->bus);
    // Copied, because the callbacks below run long after the caller's session object may have
    // ended.
    auto say = session.say;
    kept->refusals = hotKeys->observeRefusals([say](HotKeyID, const std::string& accelerator) {
        if (say) say("GNOME keeps the hot key " + printableText(accelerator, 64) + " for itself");
    });
    if (session.mainQueue) {
        // Moving the unique_ptr into the route leaves the object where it is, so this pointer
        // stays good.
        kept->check = session.mainQueue->after(answerSeconds, [say, shown = windows.get()] {
            if (say && !shown->available()) say(printableText(shown->unavailableReason()));
        });
    }
    DesktopWindowsRoute route;
    route.windows = std::move(windows);
    route.hotKeys = std::move(hotKeys);
    route.keep = std::move(kept);
    return route;
}

} // namespace platform::host

} // namespace corvane
