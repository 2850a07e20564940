#pragma once

#include "Quillmont/windows/AutoTilingOptions.h"
#include "Quillmont/windows/TiledDisplay.h"
#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// The auto-tiler decides, then acts. Each of its operations reads what it needs of the desktop once
// (a snapshot), computes from that and from what the tiler remembers what to do (a plan: the
// frame writes, the windows to bring back and to raise, what to wait for and the state to keep),
// and hands the plan to WindowManager, which carries it out. The functions here are those plans:
// pure, without the desktop, so that each rule can be tested on its own.

// What the auto-tiler remembers between passes.
struct TilingState {
    // The layout last made for each auto-tiled display, by display number.
    std::map<std::uint32_t, TiledDisplay> tiledDisplays = {};
    // Window numbers kept out of auto-tiling.
    std::set<std::uint32_t> floatingWindows = {};
    // Displays whose layout the next pass applies even when it did not change.
    std::set<std::uint32_t> dirtyDisplays = {};
    // Windows that win the main display's ranking (joined to it by the user).
    std::set<std::uint32_t> preferredPrimaryWindows = {};
    // When a pass first missed a window of a display's layout (system uptime, seconds).
    std::map<std::uint32_t, double> missingTileSince = {};
    // The focused window the main display's layout last took into account.
    std::optional<std::uint32_t> lastTiledFocus = {};
    // The next pass takes the focus as seen, not as the user's choice (after show all placed
    // windows itself).
    bool baselineFocusAfterPopulation = false;

    friend bool operator==(const TilingState&, const TilingState&) = default;
};

// One window put on a cell: its frame, and the corner (per axis 0 or 1, Accessibility
// coordinates) it is anchored to when it keeps another size. Applied as a snap that remembers
// the window's earlier frame for restore.
struct FrameWrite {
    platform::AXElement window = {};
    Rect frame = {};
    Point alignment = {};

    friend bool operator==(const FrameWrite&, const FrameWrite&) = default;
};

// The layout of a display under the options: the main display as the primary style says (as
// quadrants while show all's quadrants are in force), any other as the secondary grid; none when
// that kind of display is not auto-tiled.
std::optional<TilingMode> tilingMode(const AutoTilingOptions& options, bool isMain, bool showAllUsesQuadrants);

// How far a window may lie off its cell and still count as on it, in points.
inline constexpr double cellTolerance = 4.0;

// A window that may go onto a cell, with its frame as read (none when it could not be read).
struct PlacedWindow {
    platform::AXElement element = {};
    std::optional<Rect> frame = {};
};

// Window i onto cell i, as far as both go, leaving each window whose frame lies within 4 points
// of its cell; `alignment` gives cell i's anchor.
std::vector<FrameWrite> cellWrites(const std::vector<PlacedWindow>& windows, const std::vector<Rect>& cells,
                                   const std::function<Point(std::size_t)>& alignment);

// ---- The pass

// What one pass reads of the desktop.
struct PassSnapshot {
    // A window of a display, front to back.
    struct Window {
        platform::AXElement element = {};
        std::uint32_t number = 0;
        // Its application's key (bundle identifier, else process identifier) when that is a
        // regular application other than this program; none otherwise.
        std::optional<std::string> application = {};
        std::optional<Rect> frame = {};
    };
    // A display with a tiling mode, in screen order.
    struct Display {
        std::uint32_t number = 0;
        bool isMain = false;
        // Its visible frame in Accessibility coordinates.
        Rect area = {};
        TilingMode mode = {};
        std::vector<Window> windows = {};
    };

    // System uptime, seconds.
    double now = 0;
    // The focused window's number (read only while the main display is tiled).
    std::optional<std::uint32_t> focus = {};
    // Whether the user clicked or pressed a key within the last 0.75 s (read only when a focus
    // the main display has not yet taken into account may be the user's choice).
    bool recentSelectionInput = false;
    std::vector<Display> displays = {};
};

// What one pass does.
struct PassPlan {
    // The state after the pass.
    TilingState state = {};
    // The user has just chosen the focused window: the frontmost application is their latest
    // choice.
    bool recordSelection = false;
    // The windows to move, in order.
    std::vector<FrameWrite> moves = {};
};

// How long a display keeps the tile of a window that vanished before the others close up.
inline constexpr double missingTileGrace = 0.35;

// One pass over the displays of the snapshot: which windows hold each display's tiles and in
// which order, keeping proportions while the layout keeps its shape, waiting out a vanished
// window, letting a window the user has just chosen become the main display's main window, and
// moving only windows that are not on their cells (all of them on a dirty display). Displays not
// in the snapshot lose their layout.
PassPlan planPass(const TilingState& state, const PassSnapshot& snapshot);

// Whether the pass would need to know of recent selection input: a focus the main display has not
// yet taken into account.
bool passNeedsSelectionInput(const TilingState& state, std::optional<std::uint32_t> focus);

// ---- Tile edits

// The state after the user resized the tiled window `window` on `display` from `from` to `to`:
// the layout takes the proportions the resize sets and is applied at the next pass. A change of
// less than 4 points along an edge or a length counts for nothing, so the window snaps back to
// its cell. None when the window floats, is not in the display's layout or has no cell there.
std::optional<TilingState> planTileResize(const TilingState& state, std::uint32_t display, std::uint32_t window,
                                          const Rect& from, const Rect& to);

// ---- Show all

// What show all reads of the desktop.
struct ShowAllSnapshot {
    // A window show all may take: on a display, or one that is minimized.
    struct Window {
        platform::AXElement element = {};
        // Its readable non-zero number; for a minimized window the number in its record.
        std::optional<std::uint32_t> number = {};
        // As in PassSnapshot::Window.
        std::optional<std::string> application = {};
    };
    // A window minimized by this program or (for quadrants) by the user, as its record has it.
    struct Minimized {
        Window window = {};
        // The display that showed it; none when unknown.
        std::optional<std::uint32_t> display = {};
        // Whether it still reads minimized, and is a standard window.
        bool minimized = false;
        bool standard = false;
    };
    struct Screen {
        // Its display number; none when it has none.
        std::optional<std::uint32_t> display = {};
        // Its visible frame in Accessibility coordinates.
        Rect area = {};
        // Its windows front to back (as orderedWindows gives them); only of the screens show all
        // looks at (showAllLooksAt).
        std::vector<Window> windows = {};
    };

    // Every screen in screen order; the first is the main one.
    std::vector<Screen> screens = {};
    // Application keys, most recently chosen first.
    std::vector<std::string> recentlySelectedApps = {};
    std::vector<Minimized> minimized = {};
};

// What show all does. For each display it refills, the ranked candidates: the display takes them
// in order, bringing back minimized ones, until it holds `capacity` windows; a minimized window
// that does not come back is passed over.
struct ShowAllPlan {
    struct Entry {
        platform::AXElement element = {};
        std::optional<std::uint32_t> number = {};
        bool minimized = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };
    struct Display {
        std::uint32_t number = 0;
        // Show all's quadrants: placed on the main display after a moment, from every display.
        bool quadrants = false;
        Rect area = {};
        std::size_t capacity = 0;
        std::vector<Entry> ranked = {};
        // The layout the taken windows' order goes into (quadrants: none).
        std::optional<TiledDisplay> layout = {};

        // The entries the display takes, best first: as many as it holds, passing over the
        // minimized ones `bringBack` could not restore.
        std::vector<Entry> take(const std::function<bool(const Entry&)>& bringBack) const;
        // Show all's quadrant cells for `count` taken windows, without gaps.
        std::vector<Rect> quadrantCells(std::size_t count) const;

        friend bool operator==(const Display&, const Display&) = default;
    };

    // Whether show all does anything at all.
    bool runs = false;
    // Whether an earlier quadrant placement still waiting is called off.
    bool cancelsPendingPlacement = false;
    // Whether the main display keeps the quadrant layout from now on.
    std::optional<bool> showAllUsesQuadrants = {};
    // The state before the displays are refilled (missing tiles and preferences forgotten).
    TilingState state = {};
    std::vector<Display> displays = {};
};

// How long show all waits between bringing windows back and placing them in quadrants, and how
// long the pass waits after it brought any window back.
inline constexpr double showAllPlacementDelay = 0.45;
// How long the pass leaves show all's placement alone, while the raised windows settle.
inline constexpr double showAllPlacementSettle = 0.35;

// Show all over the snapshot: refills the tiles of the auto-tiled displays (`primary`: the main
// one, `secondary`: the others) ranked by the applications chosen most recently, with the
// minimized windows of each display; with `useQuadrants`, one window of each of the best-ranked
// applications from every display, floating and minimized ones too, for the main display's
// quadrants. Does nothing unless auto-tiling is on or quadrants are asked for.
ShowAllPlan planShowAll(const TilingState& state, const AutoTilingOptions& options, const ShowAllSnapshot& snapshot,
                        bool primary, bool secondary, bool useQuadrants);

// Whether show all looks at the windows of a screen (the main one or another): of the displays
// it refills, and with quadrants of every screen.
bool showAllLooksAt(const AutoTilingOptions& options, bool isMain, bool primary, bool secondary, bool useQuadrants);

// The state after a display took its entries (`taken`, each with its number when known): a
// refilled display stores its new order and is applied at the next pass; show all's quadrants
// take their windows out of floating.
TilingState afterShowAll(TilingState state, const ShowAllPlan::Display& display,
                         const std::vector<ShowAllPlan::Entry>& taken);

// Where show all's quadrant placement puts the windows, and what it leaves behind.
struct QuadrantPlacementPlan {
    std::vector<FrameWrite> moves = {};
    // Raised in this order, so the best-ranked window ends frontmost.
    std::vector<platform::AXElement> raises = {};
    // The state afterwards.
    TilingState state = {};
};

// The placement 0.45 s after a quadrant show all: the windows onto the quadrant `cells` of the
// display's `area`, anchored against their outer edges. With `keepsLayout` (primary tiling on,
// show all's quadrants in force) the display is registered as a 2 × 2 layout of the windows that
// have numbers (`numbers[i]` for window i), and the next pass takes the focus as seen.
QuadrantPlacementPlan planQuadrantPlacement(TilingState state, const std::vector<PlacedWindow>& windows,
                                            const std::vector<std::optional<std::uint32_t>>& numbers,
                                            const std::vector<Rect>& cells, std::uint32_t display, const Rect& area,
                                            bool keepsLayout);

} // namespace corvane
