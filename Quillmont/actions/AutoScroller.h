#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/AXElement.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <optional>

namespace corvane {

class SettingsModel;

namespace platform {
class Accessibility;
class Workspace;
struct Services;
}

// Auto scroll: moves the vertical scroll bar of the focused window of the frontmost
// application steadily, thirty times a second, by setting its value through Accessibility (no
// scroll events), until the end of the document, a failure or a stop. Once it has found its
// scroll bar it keeps driving it whatever application comes to the front. Main thread.
class AutoScroller {
public:
    static constexpr Seconds tickInterval = 1.0 / 30.0;
    // Scroll-bar travel per tick (the bar runs from 0 at the top to 1 at the bottom).
    static constexpr double normalStep = 0.002;
    static constexpr double fastStep = 0.008;
    // Bounds of the scroll-bar search.
    static constexpr int ancestorLimit = 12;
    static constexpr int visitLimit = 75;
    static constexpr std::size_t childLimit = 30;

    AutoScroller(SettingsModel& store, const platform::Services& services);
    ~AutoScroller();
    AutoScroller(const AutoScroller&) = delete;
    AutoScroller& operator=(const AutoScroller&) = delete;

    // Starts a run after the delay, up or down (without a direction, as "autoScrollUp" says),
    // replacing a running one. Nothing without Accessibility trust.
    void start(double after, std::optional<bool> up);
    void stop();
    const platform::Timer& timer() const { return timer_; }

    // The vertical scroll bar to drive in the focused window of the application, or none.
    std::optional<platform::AXElement> scrollBar(std::int32_t processIdentifier);

private:
    struct Run {
        double startTime;
        double step;
        std::optional<platform::AXElement> bar;
    };

    void tick(Run& run);
    std::optional<platform::AXElement> verticalBar(platform::AXElement element);

    SettingsModel& store_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Scheduler& scheduler_;
    platform::Defaults defaults_;
    platform::Timer timer_;
    Lifetime<AutoScroller> lifetime_{*this};
};

} // namespace corvane
