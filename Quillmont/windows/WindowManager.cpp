/*
 * Turns window actions into frames and writes them to other applications' windows through
 * Accessibility. An action enters at perform(), which finds the focused window and hands it to
 * snap(), or sends a grid to tile(); both move windows through apply(). apply() fills two maps
 * keyed by window number, the frame before a run of snaps and the frame after the last one, and
 * the restore and maximize-toggle paths read and clear them. Listing windows joins the window
 * server's front-to-back order with the Accessibility elements of each process. Saved layouts
 * reuse that listing to capture and apply() to restore.
 */
#include "Quillmont/windows/WindowManager.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/SnapGeometry.h"
#include "ZadizezIved/Uuid.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Identifiers.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Sound.h"
#include "platform/WindowServer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace corvane {

namespace {

// Used for log text only: a missing application and one without a name both read "nil".
std::string nameOrNil(const std::optional<platform::RunningApplication>& application) {
    return application && application->name ? *application->name : "nil";
}

// The smallest window the grid actions and auto-tiling place.
constexpr double minimumTileWidth = 80;
constexpr double minimumTileHeight = 60;

} // namespace

// The frame observer captures this and writes to log_, so it is registered in the body, when log_
// has already been constructed.
WindowManager::WindowManager(const platform::Services& services)
    : accessibility_(services.requireAccessibility()),
      workspace_(services.requireWorkspace()),
      preferences_(services.requirePreferences()),
      screens_(services.requireScreens()),
      windowServer_(services.requireWindowServer()),
      clock_(services.requireScheduler()),
      sound_(services.requireSound()),
      pointer_(services.requirePointer()),
      events_(services.requireEvents()),
      identifiers_(services.requireIdentifiers()),
      log_(services.requireFiles(), services.requireScheduler()),
      services_(services) {
    // Where a window manager answers a frame after the call returned, the answer is logged when
    // it comes: a frame it did not give is a mismatch, whatever the call said.
    frameOutcomes_ = accessibility_.observeFrameOutcomes([this](const platform::Accessibility::FrameOutcome& outcome) {
        // A reached outcome is dereferenced without a check, so it must carry its final frame;
        // only the mismatch branch allows for none.
        if (outcome.reached) {
            log_.write("frame " + Log::describe(*outcome.ended) + " as asked");
        } else {
            log_.write("frame mismatch: asked " + Log::describe(outcome.asked) + " got " +
                       (outcome.ended ? Log::describe(*outcome.ended) : std::string("nil (the window went away)")));
        }
    });
}

// Defined here, where Hotkeys and QuitAllWindow are complete types, because the unique_ptr members
// that own them need that to delete them. The pending quadrant placement is cancelled while all
// members still exist.
WindowManager::~WindowManager() { pendingShowAllPlacement_.cancel(); }

// A timeout set on the system-wide element holds for the whole process, so a hung application
// holds up the main thread for about a second per call.
void WindowManager::start() {
    (void)accessibility_.setMessagingTimeout(accessibility_.systemWideElement(), 1.0);
    // The subscription ends with the manager, so the observer never outlives it.
    activationObservation_ = workspace_.observeActivation([this](const platform::RunningApplication& application) {
        // This program's own activation leaves lastApp_ alone. It therefore still names the
        // application the user came from, which focusedWindow() needs once this program is
        // frontmost.
        if (application.processIdentifier != workspace_.currentProcessIdentifier()) lastApp_ = application;
        recordAppSelection();
    });
}

void WindowManager::perform(LentoraAction action) {
    bool trusted = accessibility_.isTrusted();
    log_.write("action=" + std::string(action.rawValue()) + " trusted=" + (trusted ? "true" : "false") +
               " frontmost=" + nameOrNil(workspace_.frontmostApplication()) + " lastApp=" + nameOrNil(lastApp_));
    // Handled ahead of the trust check: below it, quitting without Accessibility trust would only
    // raise the system's prompt.
    if (action == LentoraAction::quitAll) {
        quitAllApps();
        return;
    }
    // The action is dropped, not queued: once trust is given, the user has to ask for it again.
    if (!trusted) {
        (void)accessibility_.requestTrust(true);
        return;
    }
    switch (action) {
    case LentoraAction::split:
        tile(2, 1);
        return;
    case LentoraAction::stacked:
        tile(1, 2);
        return;
    case LentoraAction::grid2:
        tile(2, 2);
        return;
    case LentoraAction::grid2x3:
        // The arguments are columns, then rows: three across and two down, up to six windows.
        tile(3, 2);
        return;
    case LentoraAction::fullscreen:
        toggleNativeFullScreen();
        return;
    case LentoraAction::restore:
        restoreFocused();
        return;
    case LentoraAction::pinOnTop:
        if (frozenWindows_)
            (void)frozenWindows_->toggleFocused();
        else
            beep();
        return;
    // All other actions place the focused window alone. A newly added action arrives here too, and
    // if target() has no frame for it, the window has still been floated and taken out of full
    // screen by then.
    default:
        break;
    }
    auto window = focusedWindow();
    if (!window) {
        beep();
        return;
    }
    snap(*window, action, std::nullopt, std::nullopt);
}

std::optional<LentoraWindow> WindowManager::focusedWindow() {
    auto application = workspace_.frontmostApplication();
    // lastApp_ may be empty, when no other application has been activated since start(); the next
    // check catches that.
    if (application && application->processIdentifier == workspace_.currentProcessIdentifier()) application = lastApp_;
    if (!application) {
        log_.write("focusedWindow: no app");
        return std::nullopt;
    }
    AXReader reader(accessibility_);
    auto element = accessibility_.applicationElement(application->processIdentifier);
    auto window = reader.element(element, platform::AXAttribute::focusedWindow);
    if (!window) window = reader.element(element, platform::AXAttribute::mainWindow);
    if (window) return LentoraWindow{*window};

    // Asked a second time only for the error code, since the reader reports a failure and a
    // missing value alike as none.
    auto error = accessibility_.copyAttributeValue(element, platform::AXAttribute::focusedWindow).error;
    log_.write("focusedWindow: none for " + application->name.value_or("?") + " (AXError " +
               std::to_string(static_cast<std::int32_t>(error)) + ")");
    return std::nullopt;
}

void WindowManager::snap(const LentoraWindow& window, LentoraAction action,
                         const std::optional<platform::Screen>& screen, std::optional<double> gapOverride) {
    // Floating comes first, so the window leaves auto-tiling even when no screen or no frame is
    // found below.
    floatWindow(window);
    // The window leaves full screen; its transition is not waited for.
    if (AXReader(accessibility_).boolean(window.el, platform::AXAttribute::fullScreen) == true) {
        (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::fullScreen, false);
    }
    auto target = screen ? screen : window.screen(accessibility_, screens_);
    // Without any screen there is nowhere to put the window.
    if (!target) return;
    // Window frames are read and written in Accessibility coordinates, so the visible frame is
    // converted before anything is compared with it. The conversion takes the full list of
    // screens, not just the target.
    Rect area = Geo::toAX(target->visibleFrame, screens_.screens());
    auto current = window.frame(accessibility_);

    // Counts as maximized when within 6 points of the visible frame. Without a window number or a
    // remembered frame there is nothing to toggle back to, and the window is maximized again.
    if (action == LentoraAction::maximize && current && Geo::close(*current, area, maximizedTolerance)) {
        // Toggling back restores this window, which need not be the focused one (a dragged window).
        if (auto number = windowNumber(window); number && restoreFrames_.contains(*number)) {
            restoreWindow(window, *number);
            return;
        }
    }
    auto frame = this->target(action, area, current, gapOverride);
    if (!frame) return;
    // Centring is not remembered, so both maps stay as they were. If the window then sits more
    // than 4 points from its last snapped frame, the next snap records the centred frame as the
    // one to restore.
    apply(window, *frame, corvane::snapAlignment(action), action != LentoraAction::center);
}

std::optional<Rect> WindowManager::target(LentoraAction action, const Rect& area, const std::optional<Rect>& current,
                                          std::optional<double> gapOverride) const {
    // The override is tested for presence, not for its value, so a gap of 0 is honoured and does
    // not fall back to the setting.
    return corvane::snapTarget(action, area, current, gapOverride ? *gapOverride : gap());
}

// The order matters: the old frame is read before the move, the anchoring needs the size the
// window really took, and the last read records where it ended. A window without a readable number
// is still moved, but nothing is remembered for it.
void WindowManager::apply(const LentoraWindow& window, const Rect& target, Point alignment, bool remember) {
    auto number = windowNumber(window);
    if (remember && number) {
        if (auto before = window.frame(accessibility_)) {
            // Say a window at x 300 is snapped left, then right. The second snap finds it where
            // the first left it, so 300 stays the restore position. Had the user dragged it 50
            // points in between, the dragged position would replace it.
            auto snapped = snappedFrames_.find(*number);
            // Still where the last snap put it: the frame before that run of snaps stays the one
            // to restore.
            bool stillSnapped = snapped != snappedFrames_.end() &&
                                Geo::close(snapped->second, *before, snappedTolerance);
            if (!stillSnapped) restoreFrames_[*number] = *before;
        }
    }
    window.setFrame(target, accessibility_, screens_);
    // A zero alignment keeps the top left corner that setFrame() was given, so no second read or
    // write is needed.
    if (alignment.x != 0 || alignment.y != 0) {
        if (auto result = window.frame(accessibility_)) {
            // A window that kept another size is pushed against the cell's right or bottom edge,
            // or centred in it.
            Point anchored{target.minX() + alignment.x * (target.width() - result->width()),
                           target.minY() + alignment.y * (target.height() - result->height())};
            // With a cell at x 800, 800 wide, and alignment 1, a window that stayed 900 wide moves
            // to 800 + (800 - 900) = 700, and its right edge meets the cell's at 1600. At 600 wide
            // it moves to 1000. When the size matches, the position is unchanged and the write is
            // skipped.
            if (anchored != Point{target.minX(), target.minY()}) {
                (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::position, anchored);
            }
        }
    }
    auto now = window.frame(accessibility_);
    // The frame the window really has is stored, not the one asked for. With the target stored, a
    // window that refuses to shrink would look moved at the next snap, and its snapped frame would
    // overwrite the one to restore. The target is used only when the frame cannot be read.
    if (remember && number) snappedFrames_[*number] = now.value_or(target);
    log_.write("apply " + (now ? Log::describe(*now) : std::string("nil")) + " target=" + Log::describe(target));
}

void WindowManager::tile(int cols, int rows) {
    std::optional<platform::Screen> screen;
    if (auto window = focusedWindow()) screen = window->screen(accessibility_, screens_);
    // The screen is chosen in steps: the focused window's, then the main screen, then the first
    // listed one. The beep comes only when there is no screen at all.
    if (!screen) screen = screens_.mainScreen();
    auto list = screens_.screens();
    if (!screen && !list.empty()) screen = list.front();
    if (!screen) {
        beep();
        return;
    }
    auto windows = orderedWindows(*screen);
    // Windows beyond the number of cells stay where they are, and spare cells stay empty: three
    // windows in a 2 x 2 grid leave the fourth cell free.
    std::size_t count = std::min(windows.size(), static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    log_.write("tile " + std::to_string(cols) + "x" + std::to_string(rows) + ": " + std::to_string(count) +
               " windows on " + screen->name);
    if (count == 0) {
        beep();
        return;
    }
    auto cells = Geo::grid(Geo::toAX(screen->visibleFrame, list), cols, rows, gap());
    for (std::size_t i = 0; i < count && i < cells.size(); ++i) {
        // Cells are taken row by row. In a 3 x 2 grid, index 4 is column 1, row 1, and is held to
        // the bottom edge only; index 5 is column 2, row 1, and is held to the right and bottom
        // edges. A grid with a single column or row gets no alignment along that axis.
        auto col = static_cast<int>(i) % cols;
        auto row = static_cast<int>(i) / cols;
        Point alignment{cols > 1 && col == cols - 1 ? 1.0 : 0.0, rows > 1 && row == rows - 1 ? 1.0 : 0.0};
        floatWindow(windows[i]);
        apply(windows[i], cells[i], alignment, true);
    }
}

void WindowManager::toggleNativeFullScreen() {
    double now = clock_.uptime();
    // Times here are system uptime, as in resumeTilingAt_, so the two can be compared and a change
    // of the wall clock does not matter.
    if (now < fullScreenTransitionUntil_) return;
    auto window = focusedWindow();
    if (!window) {
        beep();
        return;
    }
    AXReader reader(accessibility_);
    platform::AXElement element = window->el;
    if (!reader.boolean(element, platform::AXAttribute::fullScreen) &&
        !reader.element(element, platform::AXAttribute::fullScreenButton)) {
        // A window that knows nothing of full screen may be a part of its application's main
        // window.
        if (auto pid = accessibility_.processIdentifier(element); pid.ok() && pid.value) {
            if (auto main = reader.element(accessibility_.applicationElement(*pid.value),
                                           platform::AXAttribute::mainWindow)) {
                element = *main;
            }
        }
    }
    // Read after the element may have been replaced by the main window, so the state belongs to
    // the element being changed. An unreadable state counts as not full screen.
    bool fullScreen = reader.boolean(element, platform::AXAttribute::fullScreen) == true;
    // The attribute is tried first, and the window's full-screen button is pressed only when that
    // write is refused. If both fail, no waiting period starts and the user can try again at once.
    if (accessibility_.setAttributeValue(element, platform::AXAttribute::fullScreen, !fullScreen) !=
        platform::AXError::success) {
        auto button = reader.element(element, platform::AXAttribute::fullScreenButton);
        if (!button || accessibility_.performAction(*button, platform::AXAction::press) != platform::AXError::success) {
            beep();
            return;
        }
    }
    fullScreenTransitionUntil_ = now + fullScreenTransition;
    // The later time wins, so a longer pause already set is not cut short: at uptime 100, a pause
    // until 101.2 stays, while one until 100.3 becomes 100.9.
    resumeTilingAt_ = std::max(resumeTilingAt_, now + fullScreenTransition);
}

void WindowManager::restoreFocused() {
    auto window = focusedWindow();
    // No focused window and a window without a readable number end the same way, in the beep.
    auto number = window ? windowNumber(*window) : std::nullopt;
    if (!number || !restoreFrames_.contains(*number)) {
        beep();
        return;
    }
    restoreWindow(*window, *number);
}

// The number must have a restore frame, since at() throws otherwise; both callers check first. The
// frame is set directly because apply() would remember it again. With both entries erased, the
// next snap starts a new run.
void WindowManager::restoreWindow(const LentoraWindow& window, std::uint32_t number) {
    Rect frame = restoreFrames_.at(number);
    floatWindow(window);
    window.setFrame(frame, accessibility_, screens_);
    restoreFrames_.erase(number);
    snappedFrames_.erase(number);
}

void WindowManager::exitFocusMode() {
    if (!focusMode_) return;
    // The state is moved out and cleared before anything is shown again, so a call that comes back
    // here during these steps returns at once.
    FocusMode mode = std::move(*focusMode_);
    focusMode_.reset();
    hotkeys().unregisterEscape();
    for (const auto& application : mode.hiddenApps) {
        // Hidden applications are shown through the workspace first; the Accessibility attribute
        // is the second try when that is refused.
        if (!workspace_.unhide(application.processIdentifier)) {
            (void)accessibility_.setAttributeValue(accessibility_.applicationElement(application.processIdentifier),
                                                   platform::AXAttribute::hidden, false);
        }
    }
    // The minimized windows come back before the kept window is raised, so that it ends up in
    // front of them. Raising orders it within its application, and activating brings the
    // application forward.
    for (const auto& window : mode.minimized) {
        (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::minimized, false);
    }
    (void)accessibility_.performAction(mode.window.el, platform::AXAction::raise);
    if (auto pid = accessibility_.processIdentifier(mode.window.el); pid.ok() && pid.value) {
        (void)workspace_.activate(*pid.value, false);
    }
    // These are the numbers of recorded applications and windows; the results of the calls are not
    // checked.
    log_.write("focus mode off: unhid " + std::to_string(mode.hiddenApps.size()) + " apps, restored " +
               std::to_string(mode.minimized.size()) + " windows");
}

std::vector<WindowManager::ListedWindow> WindowManager::tileableListEntries() {
    auto listed = windowServer_.onScreenWindows();
    // A list that cannot be read gives the same answer as a desktop without windows.
    if (!listed) return {};
    auto own = workspace_.currentProcessIdentifier();
    std::vector<ListedWindow> kept;
    for (const auto& entry : *listed) {
        // Ordinary windows are on layer 0; menus, the Dock and floating panels lie above it. An
        // entry without owner, number or bounds cannot be matched to an Accessibility element or
        // measured, so it is dropped.
        if (entry.layer != 0 || !entry.ownerPID || *entry.ownerPID == own || !entry.number || !entry.bounds) continue;
        // The limits are inclusive: a window of exactly 80 x 60 is kept.
        if (entry.bounds->width() < minimumTileWidth || entry.bounds->height() < minimumTileHeight) continue;
        // An entry that reports no alpha counts as visible.
        if (entry.alpha && !(*entry.alpha > 0)) continue;
        kept.push_back({*entry.number, *entry.ownerPID, *entry.bounds});
    }
    return kept;
}

std::map<std::uint32_t, platform::AXElement> WindowManager::standardWindowElements(std::int32_t processIdentifier) {
    AXReader reader(accessibility_);
    std::map<std::uint32_t, platform::AXElement> elements;
    for (auto element :
         reader.elements(accessibility_.applicationElement(processIdentifier), platform::AXAttribute::windows)) {
        // The two checks treat an unreadable attribute differently: without a subrole the window
        // is left out, without a minimized state it is kept.
        if (reader.string(element, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow) continue;
        if (reader.boolean(element, platform::AXAttribute::minimized) == true) continue;
        // The number is the only link to the window server's list, so a window without one cannot
        // be used.
        if (auto readable = reader.windowNumber(element)) elements[*readable] = element;
    }
    return elements;
}

std::optional<platform::Screen> WindowManager::homeScreen(const std::optional<Rect>& frame,
                                                          const std::vector<platform::Screen>& list) {
    // A window on no screen, or whose frame cannot be read, belongs to the main screen alone;
    // were it on every screen, two tiled displays would each claim it in one pass.
    if (frame) {
        // None when the frame lies on no screen, in which case the first listed screen takes the
        // window.
        if (auto on = Geo::screen(*frame, list)) return on;
    }
    if (list.empty()) return std::nullopt;
    return list.front();
}

// The window server knows the order of windows across applications but has no Accessibility
// elements, and Accessibility has the elements but no common order. So the elements are gathered
// by number first, and then the list is walked again to keep its front-to-back order.
std::vector<std::pair<LentoraWindow, std::optional<platform::Screen>>> WindowManager::homedWindows(
    const std::vector<platform::Screen>& list) {
    auto kept = tileableListEntries();
    std::map<std::uint32_t, platform::AXElement> elements;
    std::set<std::int32_t> asked;
    for (const auto& entry : kept) {
        // Each process is asked once, however many entries it has: one with five listed windows
        // costs one query for its windows, not five.
        if (!asked.insert(entry.processIdentifier).second) continue;
        for (const auto& [number, element] : standardWindowElements(entry.processIdentifier))
            elements[number] = element;
    }

    AXReader reader(accessibility_);
    std::vector<std::pair<LentoraWindow, std::optional<platform::Screen>>> windows;
    for (const auto& entry : kept) {
        auto found = elements.find(entry.number);
        // Listed by the window server but not among the standard windows Accessibility gave, such
        // as a dialog.
        if (found == elements.end()) continue;
        LentoraWindow window{found->second};
        if (reader.boolean(window.el, platform::AXAttribute::fullScreen) == true) continue;
        windows.emplace_back(window, homeScreen(window.frame(accessibility_), list));
    }
    return windows;
}

std::vector<LentoraWindow> WindowManager::orderedWindows(const platform::Screen& screen) {
    std::vector<LentoraWindow> windows;
    for (const auto& [window, on] : homedWindows(screens_.screens())) {
        // A window has no screen only when the list of screens is empty; it then counts for the
        // screen asked about.
        if ((on ? *on : screen) == screen) windows.push_back(window);
    }
    return windows;
}

std::vector<std::vector<LentoraWindow>> WindowManager::orderedWindowsByScreen(
    const std::vector<platform::Screen>& list) {
    // The result has one entry per screen, at the same index as in the list, and a screen without
    // windows gets an empty one.
    std::vector<std::vector<LentoraWindow>> byScreen(list.size());
    for (const auto& [window, on] : homedWindows(list)) {
        auto at = on ? std::find(list.begin(), list.end(), *on) : list.end();
        if (at != list.end()) byScreen[static_cast<std::size_t>(at - list.begin())].push_back(window);
    }
    return byScreen;
}

std::optional<SavedWindowLayout> WindowManager::capture(const std::string& name) {
    auto list = screens_.screens();
    std::vector<SavedWindowLayout::Slot> slots;
    for (const auto& screen : list) {
        Rect area = Geo::toAX(screen.visibleFrame, list);
        // The frames below are divided by these sizes, so a screen without a usable area is
        // skipped.
        if (!(area.width() > 0) || !(area.height() > 0)) continue;
        for (const auto& window : orderedWindows(screen)) {
            auto pid = accessibility_.processIdentifier(window.el);
            if (!pid.ok() || !pid.value) continue;
            auto application = workspace_.runningApplication(*pid.value);
            // Restoring looks applications up by bundle identifier, so a window whose application
            // has none could not be found again.
            if (!application || !application->bundleIdentifier) continue;
            auto frame = window.frame(accessibility_);
            auto number = windowNumber(window);
            if (!frame || !number) continue;
            // The frame is stored as fractions of the visible area, independent of its size in
            // points. On an area at (0, 25) of 1600 x 1000, a window at (800, 25) of 800 x 500
            // becomes (0.5, 0, 0.5, 0.5).
            slots.push_back({
                .bundleID = *application->bundleIdentifier,
                .title = AXReader(accessibility_).string(window.el, platform::AXAttribute::title).value_or(""),
                .windowID = number,
                .displayID = screen.displayID,
                .frame = Rect((frame->minX() - area.minX()) / area.width(),
                              (frame->minY() - area.minY()) / area.height(), frame->width() / area.width(),
                              frame->height() / area.height()),
            });
        }
    }
    if (slots.empty()) return std::nullopt;
    return SavedWindowLayout{.id = identifiers_.newUuid(), .name = name, .slots = std::move(slots)};
}

std::int64_t WindowManager::restore(const SavedWindowLayout& layout) {
    auto list = screens_.screens();
    auto fallback = screens_.mainScreen();
    if (!fallback && !list.empty()) fallback = list.front();
    if (!fallback) return 0;
    if (!accessibility_.isTrusted()) return 0;

    std::int64_t placed = 0;
    // The whole plan is made from one reading of the desktop before the first window moves, so
    // earlier placements do not affect which window a later slot takes.
    for (const auto& placement : planLayoutRestore(layout, layoutRestoreSnapshot(layout, list, *fallback))) {
        LentoraWindow window{placement.window};
        // The window is brought out of the Dock and its application unhidden before its frame is
        // set and read back. It then goes through apply(), so the restore action can undo the
        // placement.
        bringBack(window);
        floatWindow(window);
        apply(window, placement.target, Point{0, 0}, true);
        auto frame = window.frame(accessibility_);
        // Success is judged by the frame the window reports afterwards, so one that refused its
        // saved size is not counted.
        if (frame && Geo::close(*frame, placement.target, layoutTolerance)) ++placed;
    }
    return placed;
}

LayoutRestoreSnapshot WindowManager::layoutRestoreSnapshot(const SavedWindowLayout& layout,
                                                           const std::vector<platform::Screen>& list,
                                                           const platform::Screen& fallback) {
    LayoutRestoreSnapshot snapshot{.screens = {},
                                   .fallbackArea = Geo::toAX(fallback.visibleFrame, list),
                                   .windows = {}};
    for (const auto& screen : list)
        snapshot.screens.push_back({screen.displayID, Geo::toAX(screen.visibleFrame, list)});
    // Titles are read only where a slot may be matched by one.
    std::set<std::string> titled;
    // One titled slot is enough to have the titles of all windows of that application read.
    for (const auto& slot : layout.slots) {
        if (!slot.title.empty()) titled.insert(slot.bundleID);
    }
    AXReader reader(accessibility_);
    for (const auto& slot : layout.slots) {
        // Several slots may name the same application; its windows are read for the first one
        // only. An application that is not running still gets an entry, an empty one.
        if (snapshot.windows.contains(slot.bundleID)) continue;
        // Each application's standard windows (not in full screen), in its own order.
        auto& windows = snapshot.windows[slot.bundleID];
        // All running instances with this bundle identifier add to one list of candidates.
        for (const auto& application : workspace_.applicationsWithBundleIdentifier(slot.bundleID)) {
            auto element = accessibility_.applicationElement(application.processIdentifier);
            for (auto window : reader.elements(element, platform::AXAttribute::windows)) {
                if (reader.string(window, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow) {
                    continue;
                }
                // Minimized windows stay in, unlike in standardWindowElements(), because
                // bringBack() can take them out of the Dock.
                if (reader.boolean(window, platform::AXAttribute::fullScreen) == true) continue;
                std::optional<std::string> title;
                if (titled.contains(slot.bundleID)) title = reader.string(window, platform::AXAttribute::title);
                windows.push_back({window, reader.windowNumber(window), std::move(title)});
            }
        }
    }
    return snapshot;
}

void WindowManager::bringBack(const LentoraWindow& window) {
    if (AXReader(accessibility_).boolean(window.el, platform::AXAttribute::minimized) == true) {
        (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::minimized, false);
    }
    if (auto pid = accessibility_.processIdentifier(window.el); pid.ok() && pid.value) {
        auto application = workspace_.runningApplication(*pid.value);
        // The attribute is written only when the application is hidden and the workspace refused
        // to show it.
        if (application && application->isHidden && !workspace_.unhide(*pid.value)) {
            (void)accessibility_.setAttributeValue(accessibility_.applicationElement(*pid.value),
                                                   platform::AXAttribute::hidden, false);
        }
    }
}

void WindowManager::quitAllApps() {
    auto apps = QuitAllWindow::candidates(workspace_);
    if (apps.empty()) {
        beep();
        return;
    }
    if (confirmQuitAll(preferences_)) {
        quitAllWindow().show(apps);
        return;
    }
    // The kept applications count only while remembering is switched on; otherwise the set is
    // empty and spares none.
    auto kept = QuitAllWindow::remember(preferences_) ? QuitAllWindow::keptIDs(preferences_) : std::set<std::string>{};
    std::vector<platform::RunningApplication> toQuit;
    for (const auto& app : apps) {
        if (!kept.contains(app.bundleIdentifier.value_or(""))) toQuit.push_back(app);
    }
    // The window object does the quitting without being shown, so both ways of quitting go through
    // the same class.
    quitAllWindow().quit(toQuit);
    log_.write("quit all (no list): quit " + std::to_string(toQuit.size()) + " apps");
}

bool WindowManager::confirmQuitAll(platform::Preferences& preferences) {
    return settings::quitAllShowList.read(preferences);
}

double WindowManager::gap() const { return gap(preferences_); }

double WindowManager::gap(platform::Preferences& preferences) { return settings::gap.read(preferences); }

// None means the window can be moved but not remembered: apply(), restore and the maximize toggle
// all depend on the number.
std::optional<std::uint32_t> WindowManager::windowNumber(const LentoraWindow& window) const {
    return AXReader(accessibility_).windowNumber(window.el);
}

void WindowManager::beep() { sound_.beep(); }

// Hot keys set from outside win, even when the manager has already made its own. They are held by
// plain pointer and not owned, so they must live as long as they are used here.
Hotkeys& WindowManager::hotkeys() {
    if (hotkeys_) return *hotkeys_;
    if (!ownHotkeys_) ownHotkeys_ = std::make_unique<Hotkeys>(services_, *this);
    return *ownHotkeys_;
}

// Follows the same rule as hotkeys(): the window that was set, else one made on first use and kept
// for later calls.
QuitAllWindow& WindowManager::quitAllWindow() {
    if (quitAllWindow_) return *quitAllWindow_;
    if (!ownQuitAllWindow_) ownQuitAllWindow_ = std::make_unique<QuitAllWindow>(services_);
    return *ownQuitAllWindow_;
}

} // namespace corvane
