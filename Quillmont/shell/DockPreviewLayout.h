#pragma once

#include "Quillmont/shell/WindowPreview.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/Screens.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

// What the Dock preview panel shows: the application's name, a row of window thumbnails, an
// offer to allow Screen Recording when thumbnails are missing for lack of it, and the browser's
// tab titles; with the sizes the panel lays them out in (points).
struct DockPreviewContent {
    std::string applicationName;
    std::vector<WindowPreview> windows;
    std::vector<std::string> tabs;
    // Whether Screen Recording access is granted.
    bool screenRecordingAccess = false;
    // Whether the "Allow Window Thumbnails…" button shows.
    bool offersAccess = false;
    double panelWidth = 0;
    double thumbnailWidth = 0;
    double thumbnailHeight = 0;

    // The text of a thumbnail without an image.
    std::string placeholder() const { return screenRecordingAccess ? "Preview unavailable" : "Screen Recording off"; }

    friend bool operator==(const DockPreviewContent&, const DockPreviewContent&) = default;
};

// The panel's sizes and its place next to the hovered Dock icon.
struct DockPreviewLayout {
    static constexpr Points contentPadding = 12;
    static constexpr Points thumbnailSpacing = 8;
    static constexpr Points minimumThumbnailWidth = 100;
    static constexpr Points maximumThumbnailWidth = 200;
    // Without thumbnails the panel is this wide at most.
    static constexpr Points panelWidthWithoutWindows = 280;
    // From the screen's visible frame the panel keeps this far…
    static constexpr Points screenMargin = 8;
    // …and from the icon this far.
    static constexpr Points iconDistance = 12;

    struct Sizes {
        double thumbnailWidth = 0;
        double thumbnailHeight = 0;
        double panelWidth = 0;

        friend bool operator==(const Sizes&, const Sizes&) = default;
    };

    // The sizes for that many windows on a visible frame of that width.
    static Sizes sizes(double visibleWidth, std::size_t windowCount);
    // The panel's frame: beside an icon of a Dock on the left or right, above one of a Dock at
    // the bottom, kept inside the visible frame (the right and top limits win when it is too big).
    static Rect placement(const Rect& icon, const platform::Screen& screen, double width, double height);
};

} // namespace corvane
