#pragma once

#include "ZadizezIved/Gesture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The sections of a finger count's gesture page: each with its header (none for the first),
// its explanation and its gestures. The edge section's gestures are listed only while edge
// detection is on; its explanation depends on the finger count.
struct GesturePageSection {
    enum class Kind { base, regionalTaps, flicks, doubleTaps, holds, circles, quadrantDrags, forceTouch, edges };

    Kind kind;
    std::optional<std::string> header;
    std::optional<std::string> explanation;
    std::vector<Gesture> gestures;
};

struct GesturePageText {
    static constexpr const char* edgeToggle = "Enable Edge Detection for All Finger Counts";
    static constexpr const char* profileSubtitle =
        "This profile applies while the app is frontmost. Global system actions are inherited unless overridden.";
    static constexpr const char* globalSubtitle =
        "Global assignments apply on the desktop. System actions and Global Hotkeys also work across apps.";

    // "3-Finger Gestures".
    static std::string title(std::int64_t fingers);
    static std::string subtitle(bool profile) { return profile ? profileSubtitle : globalSubtitle; }
    // The system-conflict note of the finger counts below 5; none for 5.
    static std::optional<std::string> conflictNote(std::int64_t fingers);
};

// The sections in page order; the edge section always comes last, with its gestures only when
// `edges` is set.
std::vector<GesturePageSection> gesturePageSections(std::int64_t fingers, bool edges);

// The row key of a gesture on a page: its name globally, or the profile's assignment key.
std::string assignmentKey(const std::string& gesture, const std::optional<std::string>& bundleID);

} // namespace corvane
