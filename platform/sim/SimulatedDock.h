#pragma once

#include "platform/Dock.h"

#include <memory>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// The Dock of the simulated desktop. Its notification function exists while the desktop's
// libraries export it; every notification sent through it is logged as an effect.
class SimulatedDock final : public Dock {
public:
    explicit SimulatedDock(SimulatedDesktop& desktop);
    ~SimulatedDock() override;
    SimulatedDock(const SimulatedDock&) = delete;
    SimulatedDock& operator=(const SimulatedDock&) = delete;

    std::optional<DockNotificationFunction> notificationFunction() override;

    int lookupCount() const { return lookups_; }

private:
    SimulatedDesktop& desktop_;
    int lookups_ = 0;
    // The function handed out holds this weakly: it does nothing once the desktop is gone.
    std::shared_ptr<SimulatedDesktop*> desktopHandle_;
};

} // namespace platform::sim

} // namespace corvane
