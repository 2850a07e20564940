/*
 * Computes the panel's sizes from the window count, then its frame from the icon's position; both
 * functions work on their arguments alone, so the caller carries the width from one to the other.
 */
#include "Quillmont/shell/DockPreviewLayout.h"

#include <algorithm>

namespace corvane {

DockPreviewLayout::Sizes DockPreviewLayout::sizes(double visibleWidth, std::size_t windowCount) {
    Sizes sizes;
    auto count = static_cast<double>(windowCount);
    if (windowCount == 0) {
        sizes.panelWidth = std::min(visibleWidth - 20, panelWidthWithoutWindows);
        return sizes;
    }
    double gaps = thumbnailSpacing * (count - 1);
    double room = visibleWidth - 20 - 2 * contentPadding - gaps;
    // Three windows on 1440 points leave room for 460 each, capped to 200, so the panel is 640
    // wide. On 300 points the 80 each is raised to 100, and the 340-point panel exceeds the
    // screen.
    sizes.thumbnailWidth = std::min(std::max(room / count, minimumThumbnailWidth), maximumThumbnailWidth);
    sizes.thumbnailHeight = sizes.thumbnailWidth * 9 / 16;
    sizes.panelWidth = gaps + count * sizes.thumbnailWidth + 2 * contentPadding;
    return sizes;
}

Rect DockPreviewLayout::placement(const Rect& icon, const platform::Screen& screen, double width, double height) {
    const Rect& whole = screen.frame;
    const Rect& visible = screen.visibleFrame;
    // An icon centred at (30, 450) on a 1440 × 900 screen has side 30 and bottom 450, so the Dock
    // counts as vertical; a tie counts as a bottom Dock.
    double side = std::min(icon.midX() - whole.minX(), whole.maxX() - icon.midX());
    double bottom = icon.midY() - whole.minY();
    double x = 0;
    double y = 0;
    if (bottom > side) {
        // The icon lies nearer a side edge: the Dock is on the left or the right.
        x = whole.midX() > icon.midX() ? icon.maxX() + iconDistance : icon.minX() - width - iconDistance;
        y = icon.midY() - height / 2;
    } else {
        x = icon.midX() - width / 2;
        y = icon.maxY() + iconDistance;
    }
    x = std::min(visible.maxX() - width - screenMargin, std::max(x, visible.minX() + screenMargin));
    y = std::min(visible.maxY() - height - screenMargin, std::max(y, visible.minY() + screenMargin));
    return Rect(x, y, width, height);
}

} // namespace corvane
