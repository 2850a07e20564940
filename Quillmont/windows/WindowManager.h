#pragma once

#include "Quillmont/windows/AutoTilingOptions.h"
#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/Log.h"
#include "Quillmont/windows/SavedWindowLayout.h"
#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

class Hotkeys;
class PinOnTop;
class QuitAllWindow;

namespace platform {
class Accessibility;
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
// double in their place. Auto-tiling and repopulation arrive with the tiling model; until then
// their bodies keep only the bookkeeping described with each of them and move no window.
class WindowManager {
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

    // How long a full-screen toggle keeps further toggles (and the auto-tiler) away.
    static constexpr double fullScreenTransition = 0.9;
    // A window within this many points of its screen's visible frame counts as maximized.
    static constexpr double maximizedTolerance = 6.0;
    // A window within this many points of its last snapped frame still sits where it was put.
    static constexpr double snappedTolerance = 4.0;

    // The manager built from the installed platform services, created on first use.
    static WindowManager& shared();
    explicit WindowManager(const platform::Services& services);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The frozen-window controller that the "Freeze Window" action toggles, and the hot keys
    // whose focus-mode key leaving focus mode removes; the shared ones unless set.
    void setFrozenWindows(PinOnTop& pinOnTop) { pinOnTop_ = &pinOnTop; }
    void setHotkeys(Hotkeys& hotkeys) { hotkeys_ = &hotkeys; }
    // The checklist window that quitting all applications opens: the one set here, else one of
    // the manager's own on its services (the shared manager uses the shared window).
    void setQuitAllWindow(QuitAllWindow& window) { quitAllWindow_ = &window; }
    QuitAllWindow& quitAllWindow();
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
    // Switches the focused window into or out of native full screen; ignored during the 0.9 s
    // after a toggle.
    void toggleNativeFullScreen();
    // Puts the focused window back where it was before its first snap or tile, and forgets both
    // remembered frames. The beep when there is nothing to restore.
    void restoreFocused();
    // Leaves focus mode: shows what it hid and minimized and brings its window back to the front.
    void exitFocusMode();

    // The tileable standard windows of other processes on the screen, front to back: not
    // minimized, not in native full screen, at least 80 × 60 points.
    std::vector<LentoraWindow> orderedWindows(const platform::Screen& screen);

    // The auto-tiling options in force.
    const AutoTilingOptions& autoTiling() const { return autoTiling_; }
    // Window numbers kept out of auto-tiling. The status menu's re-tiling empties it.
    const std::set<std::uint32_t>& floatingWindows() const { return floatingWindows_; }
    std::set<std::uint32_t>& floatingWindows() { return floatingWindows_; }

    // Keeps the window out of auto-tiling while auto-tiling is on (nothing without its number).
    virtual void floatWindow(const LentoraWindow& window);
    // Puts the window into the display's tiling order at the index and re-tiles; nothing while
    // auto-tiling is off, for a full-screen window or without the window's number.
    virtual void joinTiling(const LentoraWindow& window, const platform::Screen& screen, std::int64_t index);
    // Re-applies auto-tiling to every tiled display.
    virtual void refreshAutoTiling();
    // Takes new auto-tiling options.
    virtual void configureAutoTiling(const AutoTilingOptions& options);
    // Re-places the windows of the tiled displays and shows the listed windows again; the numbers
    // of the listed windows it restored.
    virtual std::set<std::uint32_t> repopulate(const std::vector<MinimizedWindow>& windows, bool primary,
                                               bool secondary, bool useQuadrants);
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

    // The gap between snapped windows and the screen edges, in points: the "gap" setting of the
    // window manager's suite when it holds a number, else 8. Read afresh on every use.
    double gap() const;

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
    void apply(const LentoraWindow& window, const Rect& target, Point alignment, bool remember);
    // Remembered for the application activated last; called by the activation observer.
    void recordAppSelection();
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

    std::optional<FocusMode> focusMode_;

private:
    // Puts the window back at its restore frame and forgets both remembered frames.
    void restoreWindow(const LentoraWindow& window, std::uint32_t number);
    PinOnTop& frozenWindows();
    Hotkeys& hotkeys();

    Log log_;
    PinOnTop* pinOnTop_ = nullptr;
    Hotkeys* hotkeys_ = nullptr;
    QuitAllWindow* quitAllWindow_ = nullptr;
    std::unique_ptr<QuitAllWindow> ownQuitAllWindow_;
    platform::Services services_;
    std::map<std::uint32_t, Rect> restoreFrames_;
    std::map<std::uint32_t, Rect> snappedFrames_;
    std::optional<platform::RunningApplication> lastApp_;
    platform::Subscription activationObservation_;
    AutoTilingOptions autoTiling_;
    std::set<std::uint32_t> floatingWindows_;
    double resumeTilingAt_ = 0;
    double fullScreenTransitionUntil_ = 0;
};

} // namespace corvane
