#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {

// A page of the settings window: the gesture page of a finger count (1 to 5), the finger snaps,
// the window manager, auto scroll, frozen windows or the general settings. The sidebar selects
// one; two pages are equal when their kind and finger count are.
struct Page {
    enum class Kind : std::uint8_t { fingers, snaps, lentora, autoScroll, pinOnTop, general };

    Kind kind = Kind::general;
    std::int64_t fingers = 0; // only for Kind::fingers

    static constexpr Page fingerCount(std::int64_t n) { return {Kind::fingers, n}; }
    static constexpr Page of(Kind kind) { return {kind, 0}; }

    friend bool operator==(const Page&, const Page&) = default;
};

// One entry of the sidebar.
struct SidebarEntry {
    std::string_view section; // "Gestures" or "App"
    std::string_view label;   // "1 Finger", "3 Fingers", "Finger Snaps", …
    std::string_view symbol;
    Page page;
    bool badged; // the finger counts carry the count of their assignments
};

// The sidebar's entries, in order: the five finger counts and the finger snaps under
// "Gestures", then General, Lentora, Auto Scroll and Freeze Window under "App".
const std::vector<SidebarEntry>& sidebarEntries();

} // namespace corvane
