/*
 * Works out which open windows a saved layout puts back and where, without moving any. A first
 * pass over the slots collects the window numbers they name and counts slots per application; a
 * second picks a window for each slot, removes it from the candidates and turns the slot's
 * fractions into a frame through layoutTarget().
 */
#include "Quillmont/windows/LayoutRestorePlan.h"

#include <algorithm>
#include <set>

namespace corvane {

Rect layoutTarget(const Rect& fractions, const Rect& area) {
    // The cap comes after the minimum, so an area narrower than 1 point still wins.
    double width = std::min(std::max(area.width() * fractions.size.width, 1.0), area.width());
    double height = std::min(std::max(area.height() * fractions.size.height, 1.0), area.height());
    // The far edge is applied last: on an area from 0 to 1000, fractions x 0.8 and width 0.5 give
    // a width of 500 and x = min(800, 500) = 500.
    double x = std::min(std::max(area.minX(), area.minX() + area.width() * fractions.origin.x), area.maxX() - width);
    double y = std::min(std::max(area.minY(), area.minY() + area.height() * fractions.origin.y), area.maxY() - height);
    return Rect(x, y, width, height).integral();
}

std::vector<LayoutPlacement> planLayoutRestore(const SavedWindowLayout& layout, const LayoutRestoreSnapshot& snapshot) {
    using Window = LayoutRestoreSnapshot::Window;
    // The windows not yet taken, per application.
    std::map<std::string, std::vector<Window>> candidates = snapshot.windows;
    // The window numbers the layout names per application: a slot matched by title must not take
    // a window that another slot will find by its number.
    std::map<std::string, std::set<std::uint32_t>> reserved;
    std::map<std::string, std::size_t> slotCount;
    for (const auto& slot : layout.slots) {
        ++slotCount[slot.bundleID];
        if (slot.windowID) reserved[slot.bundleID].insert(*slot.windowID);
    }

    std::vector<LayoutPlacement> placements;
    for (const auto& slot : layout.slots) {
        auto& windows = candidates[slot.bundleID];
        // The slot's number is tested first because two empty optionals compare equal.
        auto pick = std::find_if(windows.begin(), windows.end(),
                                 [&](const Window& window) { return slot.windowID && window.number == slot.windowID; });
        if (pick == windows.end() && !slot.title.empty()) {
            const auto& taken = reserved[slot.bundleID];
            pick = std::find_if(windows.begin(), windows.end(), [&](const Window& window) {
                if (window.number && taken.contains(*window.number)) return false;
                return window.title == slot.title;
            });
        }
        // The size counts windows still left, the slot count all of the application's slots, so
        // one of two slots never gets the last window by default.
        if (pick == windows.end() && windows.size() == 1 && slotCount[slot.bundleID] == 1) pick = windows.begin();
        if (pick == windows.end()) continue;
        // Copied before the erase, which invalidates the iterator.
        platform::AXElement window = pick->element;
        windows.erase(pick);

        auto screen = std::find_if(snapshot.screens.begin(), snapshot.screens.end(),
                                   [&](const LayoutRestoreSnapshot::Screen& any) {
                                       return slot.displayID && any.display == slot.displayID;
                                   });
        Rect area = screen != snapshot.screens.end() ? screen->area : snapshot.fallbackArea;
        placements.push_back({window, layoutTarget(slot.frame, area)});
    }
    return placements;
}

} // namespace corvane
