#pragma once

#include "platform/WindowStacking.h"
#include "platform/host/x11/X11Windows.h"

namespace corvane {

namespace platform::host {

// The stacking of an X display's top-level windows: the root's children bottom to top as the
// server has them (QueryTree), an application's window being the frame of a window the window
// manager lists (X11Windows) as one of an application's own, shown on the current desktop.
// Restacks configure the window directly (ConfigureWindow with a sibling), which the server
// does without asking the window manager only for a window nobody manages. Changes are heard
// from the root's children (SubstructureNotify). Main thread.
class X11WindowStacking final : public WindowStacking {
public:
    explicit X11WindowStacking(X11Windows& windows);

    std::optional<Snapshot> snapshot(const std::vector<std::uint32_t>& windows) override;
    bool placeBelow(std::uint32_t window, std::uint32_t sibling) override;
    bool raiseToTop(std::uint32_t window) override;
    Subscription observeStacking(std::function<void()> observer) override;

    // Whether the event tells of a change to the order of the root's children.
    static bool changesStacking(XConnection& connection, const XEventRef& event);

private:
    bool configure(std::uint32_t window, std::optional<std::uint32_t> sibling);

    X11Windows& windows_;
};

} // namespace platform::host

} // namespace corvane
