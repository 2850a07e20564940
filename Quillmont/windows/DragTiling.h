#pragma once

#include "Quillmont/windows/LentoraWindow.h"
#include "ZadizezIved/Geometry.h"
#include "platform/Screens.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

// The tile edits drag snapping asks of the auto-tiled layouts: which display's tiles hold a
// window, the cell an option-drag would insert it at, the tile under the pointer, and the edits
// that end a drag. Pointers are in screen coordinates, cells in Accessibility coordinates.
class DragTiling {
public:
    // Where an option-drag would insert the window: the screen under the pointer, the position in
    // its display's tile order and the cell the window would get.
    struct TileDrop {
        platform::Screen screen;
        std::int64_t index = 0;
        Rect frame;

        friend bool operator==(const TileDrop&, const TileDrop&) = default;
    };
    // The tile under the pointer while a tiled window is dragged: its display, the window that
    // holds it and its cell.
    struct TileSwapTarget {
        std::uint32_t display = 0;
        std::uint32_t windowID = 0;
        Rect frame;

        friend bool operator==(const TileSwapTarget&, const TileSwapTarget&) = default;
    };

    virtual ~DragTiling() = default;
    virtual std::optional<std::uint32_t> tiledDisplay(const LentoraWindow& window) = 0;
    // A snapped window whose drag starts where its snap put it gets its earlier size back;
    // `cursor` in Accessibility coordinates.
    virtual void unsnapForDrag(const LentoraWindow& window, const Rect& frame, Point cursor) = 0;
    virtual std::optional<TileDrop> tileDrop(Point at, const LentoraWindow& window) = 0;
    virtual std::optional<TileSwapTarget> tileSwapTarget(Point at, std::uint32_t display) = 0;
    virtual void commitTileSwap(const TileSwapTarget& target, const LentoraWindow& window) = 0;
    // The swap waiting for lift-off was called off (a new press came first): the dragged window
    // goes back to its tile at the next pass instead of staying where it was dropped.
    virtual void abandonTileSwap(const TileSwapTarget& target) = 0;
    // The user has begun to drag this window. The press that began it also brought the window to
    // the front, which is no choice of that window as the main one.
    virtual void beginDrag(const LentoraWindow& window) = 0;
    virtual void finishFloatingDrag(const LentoraWindow& window) = 0;
    virtual void resizeTiledWindow(const LentoraWindow& window, const Rect& from) = 0;
    // While `held` answers true the auto-tiler leaves the windows alone; none clears it.
    virtual void setTilingHold(std::function<bool()> held) = 0;
};

} // namespace corvane
