#pragma once

#include "Quillmont/model/AutoTilingOptions.h"
#include "Quillmont/model/Log.h"
#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/DragSnapping.h"
#include "Quillmont/windows/DragTiling.h"
#include "Quillmont/windows/FreezeWindowToggle.h"
#include "Quillmont/windows/LayoutRestorePlan.h"
#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/TiledDisplay.h"
#include "Quillmont/windows/TilingPlans.h"
#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

class Hotkeys;
class QuitAllWindow;

namespace platform {
class Accessibility;
class EventServices;
class Identifiers;
class Pointer;
class Preferences;
class Scheduler;
class Sound;
class WindowServer;
struct Services;
}

// The built-in window manager: the one-shot window actions (halves, quarters, maximize with its
// toggle back, centre, restore, the grid layouts of the focused screen, native full screen,
// freezing a window, quitting all applications) and the primitives every window feature shares:
// the focused window, a snap cell, and applying a frame while remembering where the window was.
// Main thread only.
//
// The operations that place windows are virtual so that the callers' tests can put a recording
// double in their place.
//
// Auto-tiling keeps the main display as a main window beside a stack (or as quadrants) and every
// other display as a grid; its pass runs on every refresh of the integration switch, and tile
// edits, show all and the status menu's tiling commands run it at once. The pass, show all, the
// resize of a tile and restoring a saved layout each read the desktop once, leave the decision to
// a plan (TilingPlans.h, LayoutRestorePlan.h) and then carry it out.
class WindowManager : public DragTiling {
public:
    // A window that this program minimized itself, so that a later repopulation can bring it back.
    struct MinimizedWindow {
        platform::AXElement element;
        std::optional<std::uint32_t> id;      // its window number
        std::optional<std::uint32_t> display; // the display that held its frame

        friend bool operator==(const MinimizedWindow&, const MinimizedWindow&) = default;
    };

    // What focus mode hid and minimized around the window it kept. Nothing in this program
    // enters focus mode; leaving it (exitFocusMode()) is kept for the integration switch.
    struct FocusMode {
        std::vector<platform::RunningApplication> hiddenApps;
        std::vector<LentoraWindow> minimized;
        LentoraWindow window;
    };

    // How long a display keeps the tile of a window that vanished before the others close up.
    static constexpr double missingTileGrace = corvane::missingTileGrace;
    // How long show all waits between bringing windows back and placing them in quadrants.
    static constexpr double showAllPlacementDelay = corvane::showAllPlacementDelay;
    // A window within this many points of its cell is not moved again.
    static constexpr double tileTolerance = cellTolerance;
    // A click or key press this recent makes the application that came to the front a choice.
    static constexpr double selectionInputWindow = 0.75;
    // How long a full-screen toggle keeps further toggles (and the auto-tiler) away.
    static constexpr double fullScreenTransition = 0.9;
    // A window within this many points of its screen's visible frame counts as maximized.
    static constexpr double maximizedTolerance = 6.0;
    // A window within this many points of its last snapped frame still sits where it was put.
    static constexpr double snappedTolerance = 4.0;

    explicit WindowManager(const platform::Services& services);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The frozen-window controller that the "Freeze Window" action toggles; without one the
    // action only beeps.
    void setFrozenWindows(FreezeWindowToggle& frozenWindows) { frozenWindows_ = &frozenWindows; }
    // The hot keys whose focus-mode key leaving focus mode removes; unless set, ones of the
    // manager's own on its services, made on first use.
    void setHotkeys(Hotkeys& hotkeys) { hotkeys_ = &hotkeys; }
    // The drag snapper that the integration switch starts and stops; none: no drag snapping.
    void setDragSnapper(DragSnapping* snapper) { dragSnapper_ = snapper; }
    DragSnapping* dragSnapper() const { return dragSnapper_; }
    // The checklist window that quitting all applications opens: the one set here, else one of
    // the manager's own on its services.
    void setQuitAllWindow(QuitAllWindow& window) { quitAllWindow_ = &window; }
    QuitAllWindow& quitAllWindow();
    // True while the built-in window manager runs: it is enabled, the program is trusted for
    // Accessibility and the stand-alone application is not running. False at start. Only the
    // integration switch (LentoraIntegration::refresh) sets it. Main thread.
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The services the manager was made with, for the window features built beside it.
    const platform::Services& services() const { return services_; }

    // Once at launch: gives every Accessibility call a 1 s timeout and starts remembering the
    // application activated last other than this program (the one focusedWindow() falls back to).
    virtual void start();

    // Runs a window action. Logs the request; quitAll needs no trust; any other action without
    // Accessibility trust only asks the system to prompt the user. A placement without a focused
    // window sounds the beep.
    virtual void perform(LentoraAction action);

    // The focused window, else the main window, of the frontmost application (of the application
    // active before this program when this program is frontmost); none when there is none.
    virtual std::optional<LentoraWindow> focusedWindow();

    // Places the window as the action says on the visible frame of `screen` (else the window's
    // own screen), with `gapOverride` instead of the gap setting when given. The window leaves
    // auto-tiling and native full screen. Maximizing a maximized window with a remembered frame
    // puts it back there instead.
    void snap(const LentoraWindow& window, LentoraAction action, const std::optional<platform::Screen>& screen,
              std::optional<double> gapOverride);
    // The frame the action gives a window on `area` (a visible frame, Accessibility coordinates),
    // with the gap setting unless `gapOverride` is given; none for actions that place nothing.
    std::optional<Rect> target(LentoraAction action, const Rect& area, const std::optional<Rect>& current,
                               std::optional<double> gapOverride) const;
    // Lays the front-most windows of the focused window's screen out in `cols` × `rows` cells.
    void tile(int cols, int rows);
    // Moves the window to the frame as an action does, remembering where it was for restore
    // (a window dragged onto another display's tiles).
    void place(const LentoraWindow& window, const Rect& frame) { apply(window, frame, Point{0, 0}, true); }
    // Switches the focused window into or out of native full screen; ignored during the 0.9 s
    // after a toggle.
    void toggleNativeFullScreen();
    // Puts the focused window back where it was before its first snap or tile, and forgets both
    // remembered frames. The beep when there is nothing to restore.
    void restoreFocused();
    // Leaves focus mode: shows what it hid and minimized and brings its window back to the front.
    void exitFocusMode();

    // The tileable standard windows of other processes on the screen, front to back: not
    // minimized, not in native full screen, at least 80 × 60 points. A window on no screen counts
    // on the main one.
    std::vector<LentoraWindow> orderedWindows(const platform::Screen& screen);

    // ---- Auto-tiling

    // The auto-tiling options in force.
    const AutoTilingOptions& autoTiling() const { return autoTiling_; }
    // Window numbers kept out of auto-tiling. The status menu's re-tiling empties it.
    const std::set<std::uint32_t>& floatingWindows() const { return tiling_.floatingWindows; }
    std::set<std::uint32_t>& floatingWindows() { return tiling_.floatingWindows; }
    // The layout last made for each auto-tiled display, by display number.
    const std::map<std::uint32_t, TiledDisplay>& tiledDisplays() const { return tiling_.tiledDisplays; }
    // Windows that win the main display's ranking (joined to it by the user).
    const std::set<std::uint32_t>& preferredPrimaryWindows() const { return tiling_.preferredPrimaryWindows; }
    // Displays whose layout the next pass applies even when it did not change.
    const std::set<std::uint32_t>& dirtyDisplays() const { return tiling_.dirtyDisplays; }
    // Application keys (bundle identifier, else the process identifier), most recently chosen
    // by the user first.
    const std::vector<std::string>& recentlySelectedApps() const { return recentlySelectedApps_; }
    // Whether show all laid the main display out as quadrants, which it keeps until the options
    // change.
    bool showAllUsesQuadrants() const { return showAllUsesQuadrants_; }
    // The focused window the main display's layout last took into account.
    std::optional<std::uint32_t> lastTiledFocus() const { return tiling_.lastTiledFocus; }

    // Takes new auto-tiling options: switching primary or secondary tiling on repopulates those
    // displays, switching both off forgets every layout (windows stay where they are), anything
    // else runs one pass.
    virtual void configureAutoTiling(const AutoTilingOptions& options);
    // One pass of the auto-tiler over every display: which windows hold the tiles and in which
    // order, and moving those not within 4 points of their cells. Waits while a mouse button is
    // down, while drag snapping holds the tiling, and while show all or a full-screen change
    // settles.
    virtual void refreshAutoTiling();
    // Keeps the window out of auto-tiling while auto-tiling is on (nothing without its number).
    // No pass runs here.
    virtual void floatWindow(const LentoraWindow& window);
    // Puts the window into the display's tiling order at the index (clamped to the end) and
    // re-tiles; on the main display it becomes the one window of its application the ranking
    // prefers. Nothing while auto-tiling is off, for a full-screen window or without the
    // window's number.
    virtual void joinTiling(const LentoraWindow& window, const platform::Screen& screen, std::int64_t index);
    // Show all: refills the tiles of the tiled displays afresh, ranked by the applications chosen
    // most recently, bringing back the listed minimized windows; with `useQuadrants` lays one
    // window of each of the four best-ranked applications (minimized ones included) into the
    // main display's quadrants, 0.45 s later. The numbers of the listed windows it restored.
    virtual std::set<std::uint32_t> repopulate(const std::vector<MinimizedWindow>& windows, bool primary,
                                               bool secondary, bool useQuadrants);
    // The record of a window as "Minimize All Apps" keeps it: its number and its display.
    MinimizedWindow minimizedWindow(platform::AXElement element);

    // While `held` answers true the pass leaves every window alone: drag snapping sets it while
    // it moves a window whose drag began on a tiled display or waits to commit a tile swap.
    void setTilingHold(std::function<bool()> held) override { tilingHold_ = std::move(held); }
    // How switching tiling on repopulates the displays: the store's bridge, which hands over the
    // windows it minimized itself. Without one, repopulate() is called with none.
    void setTilingRepopulator(std::function<void(bool primary, bool secondary, bool useQuadrants)> repopulator) {
        tilingRepopulator_ = std::move(repopulator);
    }

    // ---- Tile edits (drag snapping and the status menu)

    // The tiled display whose cells hold the window; none for a floating window or one beyond
    // its layout's cells.
    std::optional<std::uint32_t> tiledDisplay(const LentoraWindow& window) override;
    // A snapped window that starts being dragged from where its last snap put it gets its
    // earlier size back, its top edge kept and the pointer (`cursor`, Accessibility coordinates)
    // at the same relative place along it. `frame` is the window's frame when the move began.
    void unsnapForDrag(const LentoraWindow& window, const Rect& frame, Point cursor) override;
    // Where an option-drag at `at` (screen coordinates) would insert the window; none outside
    // every cell or on a display without tiling.
    std::optional<TileDrop> tileDrop(Point at, const LentoraWindow& window) override;
    // The tile under `at` (screen coordinates) on the tiled display of the drag.
    std::optional<TileSwapTarget> tileSwapTarget(Point at, std::uint32_t display) override;
    // Exchanges the dragged window's tile with the target's and re-tiles; when the swap can no
    // longer be made the window floats where it was dropped.
    void commitTileSwap(const TileSwapTarget& target, const LentoraWindow& window) override;
    void abandonTileSwap(const TileSwapTarget& target) override;
    void beginDrag(const LentoraWindow& window) override;
    // A tiled window dropped away from the tiles leaves tiling; the others close up.
    void finishFloatingDrag(const LentoraWindow& window) override;
    // Turns the user's resize of a tiled window (its frame at mouse-down was `from`) into the
    // layout's proportions, and re-tiles; a resize of less than 4 points snaps it back.
    void resizeTiledWindow(const LentoraWindow& window, const Rect& from) override;

    // A layout named `name` of the windows on every screen (screen by screen, each front to
    // back), with a fresh id; none when no window could be captured. Stores nothing.
    virtual std::optional<SavedWindowLayout> capture(const std::string& name);
    // Puts the layout's windows back where they were saved: each slot takes its window by
    // number, else by title, else as its application's only window, which comes back from the
    // Dock or a hidden application and leaves auto-tiling. How many ended within 4 points of
    // their saved frames; 0 without Accessibility trust or without screens. Applications that
    // do not run are not launched.
    virtual std::int64_t restore(const SavedWindowLayout& layout);
    // How close a restored window must end to its saved frame to count.
    static constexpr double layoutTolerance = 4.0;
    // Quits every regular application but the Finder and this program: through the checklist
    // window when confirmQuitAll(), else at once, keeping the remembered ones. The beep when
    // there is nothing to quit.
    virtual void quitAllApps();
    // Whether quitting all applications first shows the checklist: the "quitAllShowList"
    // setting, true unless stored false.
    static bool confirmQuitAll(platform::Preferences& preferences);

    // The gap setting's default and range (the settings page's), in points.
    static constexpr double defaultGap = settings::gap.fallback;
    static constexpr double minimumGap = settings::gap.minimum;
    static constexpr double maximumGap = settings::gap.maximum;
    // The gap between snapped windows and the screen edges, in points: the "gap" setting of the
    // window manager's suite when it holds a number, held to minimumGap...maximumGap (a value
    // edited by hand could send windows off screen); else, or when the number is not finite,
    // defaultGap. Read afresh on every use.
    double gap() const;
    // The same setting read from the given preferences (for the window-placement preview).
    static double gap(platform::Preferences& preferences);

    // By window number: the frame a window had before its first snap or tile (what restore puts
    // back), and the frame it ended with after its last one.
    const std::map<std::uint32_t, Rect>& restoreFrames() const { return restoreFrames_; }
    const std::map<std::uint32_t, Rect>& snappedFrames() const { return snappedFrames_; }
    // System uptime before which the auto-tiler leaves windows alone.
    double resumeTilingAt() const { return resumeTilingAt_; }

protected:
    // Moves the window to `target` and anchors it inside `target` by `alignment` when it kept
    // another size. With `remember`, the frame before a run of snaps and the frame it ended with
    // are kept for restore. Logs the outcome.
    virtual void apply(const LentoraWindow& window, const Rect& target, Point alignment, bool remember);
    // Records the frontmost regular application as the user's latest choice, when a click or key
    // press came just before; called by the activation observer and the pass.
    void recordAppSelection();
    // Whether the user clicked or pressed a key within the last 0.75 s.
    bool hasRecentSelectionInput();
    // The window's non-zero window number, when it can be read.
    std::optional<std::uint32_t> windowNumber(const LentoraWindow& window) const;
    Log& log() { return log_; }
    void beep();

    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Preferences& preferences_;
    platform::Screens& screens_;
    platform::WindowServer& windowServer_;
    platform::Scheduler& clock_;
    platform::Sound& sound_;
    platform::Pointer& pointer_;
    platform::EventServices& events_;
    platform::Identifiers& identifiers_;

    std::optional<FocusMode> focusMode_;

private:
    // One window the pass may tile, with its screen.
    struct PassWindow;
    // An entry of the window server's on-screen list that may be a tile: layer 0, another
    // process's, at least 80 × 60 points, not transparent.
    struct ListedWindow {
        std::uint32_t number = 0;
        std::int32_t processIdentifier = 0;
        Rect bounds;
    };
    // What the pass learnt of a process's standard windows: the numbers the window server listed
    // for it then, and the elements by number.
    struct KnownProcess {
        std::set<std::uint32_t> listed;
        std::map<std::uint32_t, platform::AXElement> elements;
    };
    // What the pass learnt of a window, valid while the window server reports the same bounds.
    struct KnownWindow {
        platform::AXElement element;
        Rect bounds;
        bool fullScreen = false;
        std::optional<Rect> frame;
    };
    // Puts the window back at its restore frame and forgets both remembered frames.
    void restoreWindow(const LentoraWindow& window, std::uint32_t number);

    // The layout of a display under the options in force; none when it is not auto-tiled.
    std::optional<TilingMode> mode(std::uint32_t display) const;
    // The display with the menu bar; none without screens.
    std::optional<std::uint32_t> mainDisplay();
    // The application key of a window's process when it is a regular application other than
    // this program: its bundle identifier, else its process identifier.
    std::optional<std::string> regularApplicationKey(const LentoraWindow& window);
    std::optional<std::string> regularApplicationKey(std::int32_t processIdentifier);
    // The same, looked up in a listing of the running applications the caller took once.
    std::optional<std::string> regularApplicationKey(std::int32_t processIdentifier,
                                                     const std::vector<platform::RunningApplication>& running);
    static std::optional<std::string> regularKey(const std::optional<platform::RunningApplication>& application);
    std::vector<ListedWindow> tileableListEntries();
    // A process's standard windows that are not minimized, by their readable window numbers.
    std::map<std::uint32_t, platform::AXElement> standardWindowElements(std::int32_t processIdentifier);
    // The screen that shows most of the frame, else the main screen (also without a frame).
    static std::optional<platform::Screen> homeScreen(const std::optional<Rect>& frame,
                                                      const std::vector<platform::Screen>& list);
    // The windows orderedWindows() gives on every screen, each with its screen, in one pass over
    // the window server's list; Accessibility is asked only about what changed since the last.
    std::vector<PassWindow> tileableWindows(const std::vector<platform::Screen>& list);
    // The tileable windows (as orderedWindows() has them) with the screen each belongs to, in one
    // pass over the window server's list.
    std::vector<std::pair<LentoraWindow, std::optional<platform::Screen>>> homedWindows(
        const std::vector<platform::Screen>& list);
    // orderedWindows() of each screen of the list, from one pass over the window server's list.
    std::vector<std::vector<LentoraWindow>> orderedWindowsByScreen(const std::vector<platform::Screen>& list);

    // What the pass reads, once; carrying out its plan.
    PassSnapshot passSnapshot();
    void applyPass(const PassPlan& plan);
    // Moves each window onto its cell, remembering where it was for restore.
    void applyFrameWrites(const std::vector<FrameWrite>& writes);
    // What show all reads: the windows of the screens it looks at and the minimized ones listed.
    ShowAllSnapshot showAllSnapshot(const std::vector<MinimizedWindow>& minimized, bool primary, bool secondary,
                                    bool useQuadrants);
    // Carries out show all: brings windows back as the displays take them, stores the new orders,
    // schedules the quadrant placement and runs a pass. The numbers of the restored windows.
    std::set<std::uint32_t> applyShowAll(const ShowAllPlan& plan);
    std::vector<MinimizedWindow> includeManuallyMinimizedWindows(std::vector<MinimizedWindow> list);
    void placeShowAll(const std::vector<LentoraWindow>& windows, const std::vector<Rect>& cells, std::uint32_t display,
                      const Rect& area);
    // What restoring the layout reads: the screens and the candidate windows of its applications.
    LayoutRestoreSnapshot layoutRestoreSnapshot(const SavedWindowLayout& layout,
                                                const std::vector<platform::Screen>& list,
                                                const platform::Screen& fallback);
    // Brings a window of a saved layout back: out of the Dock, its application unhidden.
    void bringBack(const LentoraWindow& window);
    // A display's stored layout, or a new empty one of the mode over the screen's visible frame.
    TiledDisplay layoutOrNew(std::uint32_t display, const platform::Screen& screen, const TilingMode& mode) const;
    // Whether a tile edit may run: auto-tiling on and no focus mode.
    bool tileEditsAllowed() const;
    Hotkeys& hotkeys();

    Log log_;
    FreezeWindowToggle* frozenWindows_ = nullptr;
    Hotkeys* hotkeys_ = nullptr;
    DragSnapping* dragSnapper_ = nullptr;
    QuitAllWindow* quitAllWindow_ = nullptr;
    std::unique_ptr<QuitAllWindow> ownQuitAllWindow_;
    bool active_ = false;
    std::unique_ptr<Hotkeys> ownHotkeys_;
    platform::Services services_;
    std::map<std::uint32_t, Rect> restoreFrames_;
    std::map<std::uint32_t, Rect> snappedFrames_;
    std::optional<platform::RunningApplication> lastApp_;
    platform::Subscription activationObservation_;
    platform::Subscription frameOutcomes_;
    AutoTilingOptions autoTiling_;
    TilingState tiling_;
    double resumeTilingAt_ = 0;
    double fullScreenTransitionUntil_ = 0;
    bool showAllUsesQuadrants_ = false;
    std::vector<std::string> recentlySelectedApps_;
    // What the last pass read, by process identifier and by window number.
    std::map<std::int32_t, KnownProcess> knownProcesses_;
    std::map<std::uint32_t, KnownWindow> knownWindows_;
    platform::WorkItem pendingShowAllPlacement_;
    std::function<bool()> tilingHold_;
    std::function<void(bool, bool, bool)> tilingRepopulator_;
    // Held weakly by delayed work, which does nothing once the manager is gone.
    std::shared_ptr<WindowManager*> lifetime_ = std::make_shared<WindowManager*>(this);
};

} // namespace corvane
