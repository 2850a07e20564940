#pragma once

#include "Quillmont/windows/AutoTilingOptions.h"
#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/Log.h"
#include "Quillmont/windows/SavedWindowLayout.h"
#include "platform/AXElement.h"
#include "platform/Screens.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace corvane {

namespace platform {
class Accessibility;
class Preferences;
struct Services;
}

// The built-in window manager. Main thread only.
//
// The operations that place windows are virtual so that the callers' tests can put a recording
// double in their place. Their window placement (snapping, tiling, auto-tiling, repopulation,
// restoring saved layouts) arrives with the window actions and the tiling model; until then
// their bodies keep only the bookkeeping described with each of them and move no window.
class WindowManager {
public:
    // A window that this program minimized itself, so that a later repopulation can bring it back.
    struct MinimizedWindow {
        platform::AXElement element;
        std::optional<std::uint32_t> id;       // its window number
        std::optional<std::uint32_t> display;  // the display that held its frame

        friend bool operator==(const MinimizedWindow&, const MinimizedWindow&) = default;
    };

    // The manager built from the installed platform services, created on first use.
    static WindowManager& shared();
    explicit WindowManager(const platform::Services& services);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Once at launch: gives every Accessibility call a 1 s timeout and starts remembering the
    // application activated last other than this program (the one focusedWindow() falls back to).
    virtual void start();

    // Runs a window action. Logs the request; quitAll needs no trust; any other action without
    // Accessibility trust only asks the system to prompt the user.
    virtual void perform(LentoraAction action);

    // The focused window, else the main window, of the frontmost application (of the application
    // active before this program when this program is frontmost); none when there is none.
    virtual std::optional<LentoraWindow> focusedWindow();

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
    // Puts the layout's windows back where they were saved; how many ended within 4 points of
    // their saved frames. 0 without Accessibility trust.
    virtual std::int64_t restore(const SavedWindowLayout& layout);

    // The gap between snapped windows and the screen edges, in points: the "gap" setting of the
    // window manager's suite when it holds a number, else 8. Read afresh on every use.
    double gap() const;

protected:
    // The window's non-zero window number, when it can be read.
    std::optional<std::uint32_t> windowNumber(const LentoraWindow& window) const;
    Log& log() { return log_; }

    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Preferences& preferences_;

private:
    Log log_;
    std::optional<platform::RunningApplication> lastApp_;
    platform::Subscription activationObservation_;
    AutoTilingOptions autoTiling_;
    std::set<std::uint32_t> floatingWindows_;
};

} // namespace corvane
