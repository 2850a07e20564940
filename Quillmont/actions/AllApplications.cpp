/*
 * Applies one command to the regular applications other than this program. closeAll acts at once,
 * while minimizeAll picks its applications immediately and posts the window work, and showAll
 * posts a call to the tiling side. Minimizing and showing are linked by the list from
 * windowsMinimizedByCorvane, where minimizeWindows records each window it minimized together with
 * its display.
 */
#include "Quillmont/actions/AllApplications.h"

#include "Quillmont/actions/TilingRestore.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "ZadizezIved/Units.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

namespace {

// Limits how long a request to an application's element may wait, so that one that does not answer
// cannot hold up the others for long.
constexpr Seconds applicationTimeout = 0.15;

} // namespace

AllApplications::AllApplications(TilingRestore& tiling, const platform::Services& services)
    : tiling_(tiling),
      workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      screens_(services.requireScreens()),
      diagnostics_(services.requireDiagnostics()),
      scheduler_(services.requireScheduler()) {}

void AllApplications::closeAll(const std::string& gesture) {
    AXReader reader(accessibility_);
    std::int32_t own = workspace_.currentProcessIdentifier();
    for (const auto& application : workspace_.runningApplications()) {
        // Agents and background processes are passed over; asking those to quit could take down
        // helpers the user never sees as applications.
        if (application.activationPolicy != platform::ActivationPolicy::regular) continue;
        if (application.processIdentifier == own) continue;
        if (application.bundleIdentifier == "com.apple.finder") {
            // Quitting the Finder would only restart it; its windows close instead.
            auto element = accessibility_.applicationElement(application.processIdentifier);
            (void)accessibility_.setMessagingTimeout(element, applicationTimeout);
            for (auto window : reader.elements(element, platform::AXAttribute::windows)) {
                // A window without a close button is left open.
                if (auto button = reader.element(window, platform::AXAttribute::closeButton))
                    (void)accessibility_.performAction(*button, platform::AXAction::press);
            }
            continue;
        }
        if (!workspace_.terminate(application.processIdentifier)) {
            diagnostics_.line("Quit request failed for " + application.name.value_or(gesture));
        }
    }
}

void AllApplications::minimizeAll() {
    std::vector<std::int32_t> chosen;
    std::int32_t own = workspace_.currentProcessIdentifier();
    for (const auto& application : workspace_.runningApplications()) {
        if (application.activationPolicy != platform::ActivationPolicy::regular) continue;
        if (application.isHidden || application.processIdentifier == own) continue;
        chosen.push_back(application.processIdentifier);
    }
    // The list is captured by copy because this function has returned by the time the work runs.
    // Only identifiers are kept, so an application hidden in the meantime is still handled.
    scheduler_.post(lifetime_.guard([chosen](AllApplications& self) { self.minimizeWindows(chosen); }));
}

void AllApplications::minimizeWindows(const std::vector<std::int32_t>& processIdentifiers) {
    AXReader reader(accessibility_);
    auto screens = screens_.screens();
    for (std::int32_t pid : processIdentifiers) {
        auto element = accessibility_.applicationElement(pid);
        (void)accessibility_.setMessagingTimeout(element, applicationTimeout);
        for (auto window : reader.elements(element, platform::AXAttribute::windows)) {
            // The attribute may be unreadable as well as true or false. Only a definite false goes
            // on, so a window whose state is unknown is neither minimized nor recorded.
            if (reader.boolean(window, platform::AXAttribute::minimized) != false) continue;
            auto id = reader.windowNumber(window);

            std::optional<std::uint32_t> display;
            auto position = accessibility_.copyAttributeValue(window, platform::AXAttribute::position);
            auto size = accessibility_.copyAttributeValue(window, platform::AXAttribute::size);
            // The display is worked out before the window is minimized, from the frame it has on
            // screen. If the position or size cannot be read, or no screen matches, the display
            // stays empty and the window is still minimized.
            const Point* origin = position.ok() && position.value ? position.value->point() : nullptr;
            const Size* extent = size.ok() && size.value ? size.value->size() : nullptr;
            if (origin && extent) {
                if (auto screen = Geo::screen(Rect(*origin, *extent), screens)) display = screen->displayID;
            }

            // A window that refuses is left out of the list, which holds only what was really
            // minimized here.
            if (accessibility_.setAttributeValue(window, platform::AXAttribute::minimized, true) !=
                platform::AXError::success)
                continue;
            auto& minimized = tiling_.windowsMinimizedByCorvane();
            // A window that was minimized here before, restored by the user and now minimized
            // again keeps one entry, with its latest display, at the end of the list.
            std::erase_if(minimized,
                          [&](const WindowManager::MinimizedWindow& known) { return known.element == window; });
            minimized.push_back({window, id, display});
        }
    }
}

void AllApplications::showAll() {
    // Nothing is chosen in advance, unlike in minimizeAll, so the tiling side works from the
    // windows as they are when this runs.
    scheduler_.post(lifetime_.guard([](AllApplications& self) { self.tiling_.repopulateTiling(true, false, true); }));
}

} // namespace corvane
