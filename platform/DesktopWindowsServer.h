#pragma once

#include "platform/DesktopWindows.h"
#include "platform/WindowServer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// The window list of a desktop's own window list (DesktopWindows): its normal windows, front to
// back as the route lists them; panels, pop-ups and notifications are left out as desktop
// elements are. A window's number is the route's id, its bounds its frame (none where the desktop
// does not tell frames), its name its title, its owner its process (0 when the desktop does not
// say) and the name of the application the workspace knows it by; it is on screen while not
// minimised, at layer 0. While the route does not answer the list is unknown rather than empty.
// Changes are the route's (observeChanges). Main thread.
class DesktopWindowsServer final : public WindowServer {
public:
    // The name of the application a window belongs to; none when it is not known.
    using OwnerName = std::function<std::optional<std::string>(std::uint32_t window)>;

    explicit DesktopWindowsServer(DesktopWindows& windows, OwnerName ownerName = nullptr);

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;
    std::optional<WindowInfo> windowInfo(std::uint32_t number) override;
    std::optional<std::vector<WindowInfo>> allWindows() override;
    Subscription observeWindowChanges(std::function<void()> observer) override;

    // The entry of one window of the list.
    WindowInfo info(const DesktopWindow& window);

private:
    std::optional<std::vector<WindowInfo>> list(bool onScreenOnly);

    DesktopWindows& windows_;
    OwnerName ownerName_;
};

} // namespace platform

} // namespace corvane
