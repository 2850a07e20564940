#pragma once

#include "Quillmont/windows/SavedWindowLayout.h"
#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// What restoring a saved layout reads of the desktop.
struct LayoutRestoreSnapshot {
    // A standard window (not in full screen) of a running application.
    struct Window {
        platform::AXElement element = {};
        std::optional<std::uint32_t> number = {};
        // Read only for the applications of slots that have a title.
        std::optional<std::string> title = {};
    };
    struct Screen {
        std::optional<std::uint32_t> display = {};
        // Its visible frame in Accessibility coordinates.
        Rect area = {};
    };

    std::vector<Screen> screens = {};
    // The main screen's visible frame (Accessibility coordinates), for slots whose screen is gone.
    Rect fallbackArea = {};
    // By bundle identifier, for each bundle the layout names: the windows of its running
    // applications, each application's in its own order.
    std::map<std::string, std::vector<Window>> windows = {};
};

// One window put back: where, as fractions of its screen's area say.
struct LayoutPlacement {
    platform::AXElement window = {};
    Rect target = {};

    friend bool operator==(const LayoutPlacement&, const LayoutPlacement&) = default;
};

// Where a saved slot's fractions put a window on `area`: at least 1 point wide and high, never
// larger than the area and always inside it, made integral.
Rect layoutTarget(const Rect& fractions, const Rect& area);

// The windows a layout puts back, in slot order: each slot takes its window by number, else by
// title (not one that another slot of the layout names by number), else as its application's
// only window when the layout has one slot for it; each window serves one slot at most. A slot
// without a window is left out.
std::vector<LayoutPlacement> planLayoutRestore(const SavedWindowLayout& layout, const LayoutRestoreSnapshot& snapshot);

} // namespace corvane
