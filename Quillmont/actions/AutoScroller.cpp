/*
 * Scrolls by writing a scroll bar's Accessibility value from a repeating timer. start() packs the
 * start time and the signed step into a Run that the timer's callback holds; tick() waits out the
 * delay, looks up the bar once through scrollBar() and from then on reads its value, adds the step
 * and writes the result back. The bar lives in the Run, so a new start searches again. A run that
 * ends, fails or is replaced goes through stop(), which also keeps the store's scrolling flag in
 * step with the timer.
 */
#include "Quillmont/actions/AutoScroller.h"

#include "Quillmont/model/SettingsModel.h"
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <cmath>
#include <deque>
#include <memory>

namespace corvane {

AutoScroller::AutoScroller(SettingsModel& store, const platform::Services& services)
    : store_(store),
      workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      scheduler_(services.requireScheduler()),
      defaults_(services.requirePreferences().standard()) {}

AutoScroller::~AutoScroller() { timer_.invalidate(); }

void AutoScroller::start(double after, std::optional<bool> up) {
    bool fast = settings::autoScrollFast.read(defaults_);
    bool upwards = up ? *up : settings::autoScrollUp.read(defaults_);
    double step = fast ? fastStep : normalStep;
    // The sign carries the direction: normal speed downwards is 0.002 a tick, or 0.06 of the bar a
    // second, about 17 seconds from top to bottom; fast upwards is -0.008.
    if (upwards) step = -step;
    if (!accessibility_.isTrusted()) return;

    stop();
    // Clears the message that an earlier run may have left when it found no bar.
    store_.setAutoScrollStatus(std::nullopt);
    // The run belongs to the timer's work; it ends with the timer.
    auto run = std::make_shared<Run>(Run{scheduler_.uptime() + after, step, std::nullopt});
    // The Run is shared rather than copied into each call, so a bar found in one tick is still
    // there in the next.
    timer_ = scheduler_.every(tickInterval, lifetime_.guard([run](AutoScroller& self) { self.tick(*run); }));
    store_.setIsAutoScrolling(true);
}

void AutoScroller::stop() {
    timer_.invalidate();
    timer_ = {};
    if (store_.isAutoScrolling()) store_.setIsAutoScrolling(false);
}

void AutoScroller::tick(Run& run) {
    if (!accessibility_.isTrusted()) {
        stop();
        return;
    }
    // The timer ticks from the moment of start(), so a delay of 2 seconds means about 60 ticks
    // that end here.
    if (scheduler_.uptime() < run.startTime) return;
    if (!run.bar) {
        auto frontmost = workspace_.frontmostApplication();
        // Wait for another application than this one (the settings window starts test runs).
        if (!frontmost || frontmost->processIdentifier == workspace_.currentProcessIdentifier()) return;
        run.bar = scrollBar(frontmost->processIdentifier);
        if (!run.bar) {
            stop();
            store_.setAutoScrollStatus(
                "This window doesn\u2019t expose a scrollbar Corvane can control in the background.");
            return;
        }
    }

    auto value = accessibility_.copyAttributeValue(*run.bar, platform::AXAttribute::value);
    const double* current = value.ok() && value.value ? value.value->number() : nullptr;
    if (!current) {
        stop();
        return;
    }
    double next = *current + run.step;
    // NaN is tested by name because it compares false with both bounds and would slip through the
    // clamping.
    if (std::isnan(next) || next < 0) next = 0;
    if (next > 1) next = 1;
    // Compared after clamping: from 0.999 a step of 0.002 gives 1.001, which is written as 1; the
    // tick after that gets 1 again and stops. Upwards the same happens at 0.
    if (next == *current) {
        stop(); // the end of the document
        return;
    }
    if (accessibility_.setAttributeValue(*run.bar, platform::AXAttribute::value, next) != platform::AXError::success)
        stop();
}

std::optional<platform::AXElement> AutoScroller::scrollBar(std::int32_t processIdentifier) {
    AXReader reader(accessibility_);
    auto application = accessibility_.applicationElement(processIdentifier);
    (void)accessibility_.setMessagingTimeout(application, 0.1);
    auto window = reader.element(application, platform::AXAttribute::focusedWindow);
    if (!window) return std::nullopt;

    // From the focused element up to the window first: the bar next to what the user works in.
    auto element = reader.element(application, platform::AXAttribute::focusedUIElement);
    for (int visited = 0; element && visited < ancestorLimit; ++visited) {
        if (auto bar = verticalBar(*element)) return bar;
        // The window is tested for a bar before the climb ends, and nothing above it is looked at.
        if (*element == *window) break;
        element = reader.element(*element, platform::AXAttribute::parent);
    }

    // Breadth first from the window, so a bar near the top of the tree wins over a deeply nested
    // one. The limits on visits and children bound the number of queries to the other application.
    std::deque<platform::AXElement> queue{*window};
    for (int visited = 0; !queue.empty() && visited < visitLimit; ++visited) {
        auto next = queue.front();
        queue.pop_front();
        if (auto bar = verticalBar(next)) return bar;
        auto children = reader.elements(next, platform::AXAttribute::children);
        if (children.size() > childLimit) children.resize(childLimit);
        queue.insert(queue.end(), children.begin(), children.end());
    }
    return std::nullopt;
}

std::optional<platform::AXElement> AutoScroller::verticalBar(platform::AXElement element) {
    AXReader reader(accessibility_);
    auto candidate = reader.element(element, platform::AXAttribute::verticalScrollBar);
    if (!candidate) {
        for (auto child : reader.elements(element, platform::AXAttribute::children)) {
            if (reader.string(child, platform::AXAttribute::role) == platform::AXRole::scrollBar &&
                reader.string(child, platform::AXAttribute::orientation) == platform::AXOrientation::vertical) {
                candidate = child;
                break;
            }
        }
    }
    if (!candidate) return std::nullopt;
    // A bar whose value cannot be set, or cannot be asked about, counts as none, so that
    // scrollBar() goes on searching elsewhere.
    auto settable = accessibility_.isAttributeSettable(*candidate, platform::AXAttribute::value);
    if (!settable.ok() || settable.value != true) return std::nullopt;
    return candidate;
}

} // namespace corvane
