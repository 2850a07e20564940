// The auto-tiler of WindowManager: its options, the pass that keeps the displays tiled, and show
// all, which refills the tiles from scratch. Each reads the desktop once, has TilingPlans decide
// and carries out the plan.
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/TilingPlans.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/EventServices.h"
#include "platform/Pointer.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace corvane {

// Carries the auto-tiler's decisions between the desktop and the planning functions, which get
// tiling_ and a snapshot and return a complete new state with the frames to write. The regular
// route is refreshAutoTiling, which snapshots the tiled displays, plans and applies in one go. The
// other is repopulate, which may restore minimized windows and then leaves quadrant placement to
// placeShowAll after a delay. Both replace tiling_, and both obey resumeTilingAt_, the time before
// which no pass runs, so that windows still coming back are not laid out too early.
// configureAutoTiling picks the route: switching a display group on repopulates, anything else
// just refreshes.
struct WindowManager::PassWindow {
    LentoraWindow window;
    std::uint32_t number;
    std::int32_t processIdentifier;
    // Its frame in Accessibility coordinates; none when it cannot be read.
    std::optional<Rect> frame;
    // The screen that shows most of it, else the main screen.
    platform::Screen screen;
};

namespace {

constexpr double applicationTimeout = 0.15;

} // namespace

// ---- Options and the model

void WindowManager::configureAutoTiling(const AutoTilingOptions& options) {
    // Copied before autoTiling_ is overwritten below, because switching on is recognised by
    // comparing old and new options.
    AutoTilingOptions old = autoTiling_;
    bool primaryOn = options.primary && !old.primary;
    bool secondaryOn = options.secondary && !old.secondary;
    // Changing the primary limit from 3 to 4 makes this false and ends the quadrant layout of show
    // all; changing only the secondary option leaves it true. With primary off it is false
    // whatever the other options say.
    bool mainLayoutStays = options.primary && options.primaryStyle == old.primaryStyle &&
                           options.primaryLimit == old.primaryLimit;
    if (!mainLayoutStays) {
        showAllUsesQuadrants_ = false;
        // Switched off: every layout is forgotten; the windows stay where they are.
        if (!options.isOn() && old.isOn()) {
            // Floating windows and preferred windows are forgotten along with the layouts, so a
            // window floated earlier is not held out when tiling is switched on again. The last
            // seen focus is not cleared here; switching primary on resets it.
            tiling_.tiledDisplays.clear();
            tiling_.missingTileSince.clear();
            tiling_.floatingWindows.clear();
            tiling_.dirtyDisplays.clear();
            tiling_.preferredPrimaryWindows.clear();
        }
    }
    // Must come before the calls below: repopulate tests autoTiling_.isOn() and mode() reads the
    // options, so both have to see the new values.
    autoTiling_ = options;
    auto repopulateTiling = [this](bool primary, bool secondary) {
        // A registered repopulator gets the request in place of a direct call. Without one,
        // repopulate runs with no remembered minimized windows; either way quadrants are not asked
        // for.
        if (tilingRepopulator_) {
            tilingRepopulator_(primary, secondary, false);
        } else {
            (void)repopulate({}, primary, secondary, false);
        }
    };
    // When both groups are switched on together, one call covers both, so show all does not run
    // twice.
    if (primaryOn) {
        tiling_.lastTiledFocus.reset();
        repopulateTiling(true, secondaryOn);
    } else if (secondaryOn) {
        repopulateTiling(false, true);
    } else {
        // Called on every refresh of the integration, this is the auto-tiler's clock.
        refreshAutoTiling();
    }
}

// The first screen in the list counts as the main one, and mode() uses the same rule. The result
// is empty when there is no screen and also when the first screen has no display ID.
std::optional<std::uint32_t> WindowManager::mainDisplay() {
    auto list = screens_.screens();
    if (list.empty()) return std::nullopt;
    return list.front().displayID;
}

// Worked out afresh from the options and showAllUsesQuadrants_ on each call, so a change to either
// counts at once. An empty result means the display is not tiled, and callers skip it.
std::optional<TilingMode> WindowManager::mode(std::uint32_t display) const {
    auto list = screens_.screens();
    bool isMain = !list.empty() && list.front().displayID == display;
    return tilingMode(autoTiling_, isMain, showAllUsesQuadrants_);
}

// Keeps a window from being both floating and preferred; joinTiling makes the opposite move. Only
// these two sets change: the stored layout may still list the window, and no pass is started here.
void WindowManager::floatWindow(const LentoraWindow& window) {
    if (!autoTiling_.isOn()) return;
    auto number = windowNumber(window);
    if (!number) return;
    tiling_.floatingWindows.insert(*number);
    tiling_.preferredPrimaryWindows.erase(*number);
}

// One sufficiently recent event of the three kinds is enough. A kind for which no time is reported
// counts as not recent, and an age exactly equal to selectionInputWindow is already too old.
bool WindowManager::hasRecentSelectionInput() {
    for (auto type : {platform::UserInputType::leftMouseDown, platform::UserInputType::rightMouseDown,
                      platform::UserInputType::keyDown}) {
        auto since = events_.secondsSinceLastEvent(platform::EventSourceState::hidSystemState, type);
        if (since && *since < selectionInputWindow) return true;
    }
    return false;
}

void WindowManager::recordAppSelection() {
    // Until this time show all may still be restoring, unhiding or raising windows, so the
    // application in front need not be one the user picked.
    if (clock_.uptime() < resumeTilingAt_) return;
    // An application that came to the front by itself (a launch, a closing window) is no choice.
    if (!hasRecentSelectionInput()) return;
    auto application = workspace_.frontmostApplication();
    if (!application || application->processIdentifier == workspace_.currentProcessIdentifier() ||
        application->activationPolicy != platform::ActivationPolicy::regular) {
        return;
    }
    // Has to be formed the same way as in regularKey, since show all is given this list together
    // with window keys made there.
    std::string key = application->bundleIdentifier.value_or(std::to_string(application->processIdentifier));
    // Removing the key before putting it in front keeps each application in the list once, latest
    // first: selecting b in a, b, c gives b, a, c.
    std::erase(recentlySelectedApps_, key);
    recentlySelectedApps_.insert(recentlySelectedApps_.begin(), key);
}

// Finds the process through the window's element; a failed lookup gives no key, the same result as
// for an application that does not qualify.
std::optional<std::string> WindowManager::regularApplicationKey(const LentoraWindow& window) {
    auto pid = accessibility_.processIdentifier(window.el);
    if (!pid.ok() || !pid.value) return std::nullopt;
    return regularApplicationKey(*pid.value);
}

// Asks the workspace about this one process, which suits single lookups. A pass over many windows
// uses the overload that searches a list already fetched.
std::optional<std::string> WindowManager::regularApplicationKey(std::int32_t processIdentifier) {
    if (processIdentifier == workspace_.currentProcessIdentifier()) return std::nullopt;
    return regularKey(workspace_.runningApplication(processIdentifier));
}

// Searches the caller's list and makes no request for the application itself. A process that is
// not in the list gets no key, just like one that is not running.
std::optional<std::string> WindowManager::regularApplicationKey(
    std::int32_t processIdentifier, const std::vector<platform::RunningApplication>& running) {
    if (processIdentifier == workspace_.currentProcessIdentifier()) return std::nullopt;
    auto found = std::find_if(running.begin(), running.end(), [&](const platform::RunningApplication& application) {
        return application.processIdentifier == processIdentifier;
    });
    return regularKey(found == running.end() ? std::nullopt : std::optional(*found));
}

// The process identifier stands in for a missing bundle identifier, so process 412 without one
// gets the key "412". Such a key lasts only as long as the process does.
std::optional<std::string> WindowManager::regularKey(const std::optional<platform::RunningApplication>& application) {
    if (!application || application->activationPolicy != platform::ActivationPolicy::regular) return std::nullopt;
    return application->bundleIdentifier.value_or(std::to_string(application->processIdentifier));
}

// Returns a copy, so callers such as tileDrop can try out changes without touching tiling_, and
// joinTiling has to store its result. A layout that already exists comes back with its own mode
// and area; the screen and mode passed in matter only for a new one.
TiledDisplay WindowManager::layoutOrNew(std::uint32_t display, const platform::Screen& screen,
                                        const TilingMode& tilingMode) const {
    if (auto found = tiling_.tiledDisplays.find(display); found != tiling_.tiledDisplays.end()) {
        return found->second;
    }
    return TiledDisplay{.order = {},
                        .area = Geo::toAX(screen.visibleFrame, screens_.screens()),
                        .gap = 0,
                        .mode = tilingMode,
                        .mainFraction = std::nullopt,
                        .stackWeights = {},
                        .columnWeights = {}};
}

// ---- The pass

void WindowManager::refreshAutoTiling() {
    // A call stopped by one of these tests queues nothing. Displays marked dirty stay marked in
    // tiling_, so a later call finds the work still waiting.
    if (!autoTiling_.isOn() || focusMode_) return;
    // The user is holding a window (or anything else): tiling waits for the release.
    if (pointer_.pressedButtons() != 0) return;
    if (tilingHold_ && tilingHold_()) return;
    if (clock_.uptime() < resumeTilingAt_) return;
    applyPass(planPass(tiling_, passSnapshot()));
}

PassSnapshot WindowManager::passSnapshot() {
    PassSnapshot snapshot{.now = clock_.uptime(), .focus = std::nullopt, .recentSelectionInput = false, .displays = {}};
    // Without primary tiling the focus stays empty, and the focused window is not asked for.
    if (autoTiling_.primary) {
        if (auto window = focusedWindow()) snapshot.focus = windowNumber(*window);
    }
    // The input times are asked for only when the plan would use them, which depends on the focus
    // read just above.
    if (passNeedsSelectionInput(tiling_, snapshot.focus)) snapshot.recentSelectionInput = hasRecentSelectionInput();

    auto list = screens_.screens();
    auto main = mainDisplay();
    // Grows in step with snapshot.displays, so a position in one is valid in the other. If the
    // second of three screens is not tiled, the third sits at index 1 in both, and the windows
    // below are filed by that index.
    std::vector<platform::Screen> tiled;
    for (const auto& screen : list) {
        if (!screen.displayID) continue;
        auto tilingMode = mode(*screen.displayID);
        if (!tilingMode) continue;
        snapshot.displays.push_back(
            {*screen.displayID, screen.displayID == main, Geo::toAX(screen.visibleFrame, list), *tilingMode, {}});
        tiled.push_back(screen);
    }
    if (tiled.empty()) return snapshot;
    // The windows are asked for once and handed to the screen each is on; the running
    // applications are listed once (a listing can cost the window server a request per window)
    // and each process is looked up in that list.
    std::optional<std::vector<platform::RunningApplication>> running;
    std::map<std::int32_t, std::optional<std::string>> applications;
    for (const auto& window : tileableWindows(list)) {
        auto on = std::find(tiled.begin(), tiled.end(), window.screen);
        // A window whose home screen is not tiled is left out before its application is looked up.
        if (on == tiled.end()) continue;
        auto application = applications.find(window.processIdentifier);
        // Empty answers are cached too, so a process without a key is not searched for again at
        // its next window. Its windows still go into the snapshot, with no application key.
        if (application == applications.end()) {
            if (!running) running = workspace_.runningApplications();
            application = applications
                              .emplace(window.processIdentifier,
                                       regularApplicationKey(window.processIdentifier, *running))
                              .first;
        }
        snapshot.displays[static_cast<std::size_t>(on - tiled.begin())].windows.push_back(
            {window.window.el, window.number, application->second, window.frame});
    }
    return snapshot;
}

void WindowManager::applyPass(const PassPlan& plan) {
    // The plan holds a whole state, not a set of changes. Anything written to tiling_ between
    // planning and this line would be lost, which is why refreshAutoTiling does both in one
    // statement.
    tiling_ = plan.state;
    if (plan.recordSelection) recordAppSelection();
    applyFrameWrites(plan.moves);
}

void WindowManager::applyFrameWrites(const std::vector<FrameWrite>& writes) {
    for (const auto& write : writes) apply(LentoraWindow{write.window}, write.frame, write.alignment, true);
}

// Works from what the window server lists and asks Accessibility only where its two caches,
// knownProcesses_ and knownWindows_, no longer match. Both are rebuilt from the current list on
// each call, so closed windows and ended processes drop out by themselves.
std::vector<WindowManager::PassWindow> WindowManager::tileableWindows(const std::vector<platform::Screen>& list) {
    auto listed = tileableListEntries();
    // The windows of a process are asked for again only when the window server lists others for
    // it than last time, or one it lists was not among them.
    std::map<std::int32_t, KnownProcess> processes;
    for (const auto& entry : listed) processes[entry.processIdentifier].listed.insert(entry.number);
    for (auto& [pid, process] : processes) {
        auto known = knownProcesses_.find(pid);
        // An equal list is not enough. If 11 and 12 are listed but only 11 had an element last
        // time, the process is asked again on each call until 12 has one too.
        bool current = known != knownProcesses_.end() && known->second.listed == process.listed &&
                       std::all_of(process.listed.begin(), process.listed.end(),
                                   [&](std::uint32_t number) { return known->second.elements.contains(number); });
        // The old elements can be moved out because the whole old map is replaced right after the
        // loop.
        process.elements = current ? std::move(known->second.elements) : standardWindowElements(pid);
    }
    knownProcesses_ = std::move(processes);

    // A window's frame (and whether it is in full screen) is read again only when the window
    // server reports other bounds for it than last time.
    AXReader reader(accessibility_);
    std::map<std::uint32_t, KnownWindow> known;
    std::vector<PassWindow> windows;
    for (const auto& entry : listed) {
        const auto& elements = knownProcesses_.at(entry.processIdentifier).elements;
        auto element = elements.find(entry.number);
        // Listed by the window server but without a standard window element, so there is nothing
        // to move or resize.
        if (element == elements.end()) continue;
        auto earlier = knownWindows_.find(entry.number);
        KnownWindow window;
        // The element is compared as well as the bounds, so a number that now belongs to another
        // element is read afresh. A window in full screen is stored without a frame and therefore
        // fails the last test, which means its state is read again each time.
        if (earlier != knownWindows_.end() && earlier->second.element == element->second &&
            earlier->second.bounds == entry.bounds && earlier->second.frame) {
            window = earlier->second;
        } else {
            window.element = element->second;
            window.bounds = entry.bounds;
            window.fullScreen = reader.boolean(element->second, platform::AXAttribute::fullScreen) == true;
            if (!window.fullScreen) window.frame = LentoraWindow{element->second}.frame(accessibility_);
        }
        known[entry.number] = window;
        if (window.fullScreen) continue;
        auto screen = homeScreen(window.frame, list);
        // No home screen could be found, so there is no display to file the window under.
        if (!screen) continue;
        windows.push_back(
            {LentoraWindow{element->second}, entry.number, entry.processIdentifier, window.frame, *screen});
    }
    knownWindows_ = std::move(known);
    return windows;
}

// ---- Show all

WindowManager::MinimizedWindow WindowManager::minimizedWindow(platform::AXElement element) {
    // The number and the display may each stay empty: the number when it cannot be read, the
    // display when the frame cannot be read or lies on no screen.
    MinimizedWindow record{element, AXReader(accessibility_).windowNumber(element), std::nullopt};
    if (auto frame = LentoraWindow{element}.frame(accessibility_)) {
        if (auto screen = Geo::screen(*frame, screens_.screens())) record.display = screen->displayID;
    }
    return record;
}

// Found windows go after the ones passed in, whose order and recorded display stay as they were.
// Windows are matched by element, since a record may lack a number.
std::vector<WindowManager::MinimizedWindow> WindowManager::includeManuallyMinimizedWindows(
    std::vector<MinimizedWindow> list) {
    AXReader reader(accessibility_);
    auto own = workspace_.currentProcessIdentifier();
    for (const auto& application : workspace_.runningApplications()) {
        if (application.activationPolicy != platform::ActivationPolicy::regular ||
            application.processIdentifier == own) {
            continue;
        }
        auto element = accessibility_.applicationElement(application.processIdentifier);
        // A slow application costs little here.
        (void)accessibility_.setMessagingTimeout(element, applicationTimeout);
        for (auto window : reader.elements(element, platform::AXAttribute::windows)) {
            // Tested before the subrole, so the second question is put only to windows that are
            // minimized.
            if (reader.boolean(window, platform::AXAttribute::minimized) != true) continue;
            if (reader.string(window, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow) continue;
            bool known = std::any_of(list.begin(), list.end(),
                                     [&](const MinimizedWindow& record) { return record.element == window; });
            if (!known) list.push_back(minimizedWindow(window));
        }
    }
    return list;
}

// With useQuadrants it runs even while auto-tiling is off, and it also gathers windows the caller
// did not know were minimized. Returns the numbers of the windows brought back; the set is empty
// when a condition stops it, and a restored window whose number was unknown is not in it.
std::set<std::uint32_t> WindowManager::repopulate(const std::vector<MinimizedWindow>& windows, bool primary,
                                                  bool secondary, bool useQuadrants) {
    if (!(autoTiling_.isOn() || useQuadrants) || !accessibility_.isTrusted() || focusMode_) return {};
    auto snapshot = showAllSnapshot(useQuadrants ? includeManuallyMinimizedWindows(windows) : windows, primary,
                                    secondary, useQuadrants);
    return applyShowAll(planShowAll(tiling_, autoTiling_, snapshot, primary, secondary, useQuadrants));
}

ShowAllSnapshot WindowManager::showAllSnapshot(const std::vector<MinimizedWindow>& minimized, bool primary,
                                               bool secondary, bool useQuadrants) {
    ShowAllSnapshot snapshot{.screens = {}, .recentlySelectedApps = recentlySelectedApps_, .minimized = {}};
    auto list = screens_.screens();
    auto main = mainDisplay();
    auto describe = [&](const LentoraWindow& window, std::optional<std::uint32_t> number) {
        ShowAllSnapshot::Window described{window.el, number, std::nullopt};
        if (number) described.application = regularApplicationKey(window);
        return described;
    };
    std::vector<std::vector<LentoraWindow>> onScreens;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& screen = list[i];
        // Added before the tests that skip a screen, so the snapshot has an entry for each screen
        // in list order; a skipped one simply has no windows.
        snapshot.screens.push_back({screen.displayID, Geo::toAX(screen.visibleFrame, list), {}});
        // Two missing IDs would compare equal, so a screen must have an ID before it can count as
        // the main one.
        bool isMain = screen.displayID && screen.displayID == main;
        if (!screen.displayID && !(useQuadrants && primary)) continue;
        if (!showAllLooksAt(autoTiling_, isMain, primary, secondary, useQuadrants)) continue;
        // The windows are asked for once, for every screen.
        if (onScreens.empty()) onScreens = orderedWindowsByScreen(list);
        for (const auto& window : onScreens[i]) {
            snapshot.screens.back().windows.push_back(describe(window, windowNumber(window)));
        }
    }
    AXReader reader(accessibility_);
    for (const auto& record : minimized) {
        LentoraWindow window{record.element};
        ShowAllSnapshot::Minimized read{{record.element, record.id, std::nullopt}, record.display, false, false};
        // Read again because the record may be old and the user may have restored the window
        // since. Each further question is asked only if the one before held, and the record is
        // passed on either way, with flags that tell the plan what was found.
        read.minimized = reader.boolean(record.element, platform::AXAttribute::minimized) == true;
        read.standard = read.minimized && reader.string(record.element, platform::AXAttribute::subrole) ==
                                              platform::AXSubrole::standardWindow;
        if (read.standard) read.window.application = regularApplicationKey(window);
        snapshot.minimized.push_back(std::move(read));
    }
    return snapshot;
}

std::set<std::uint32_t> WindowManager::applyShowAll(const ShowAllPlan& plan) {
    if (!plan.runs) return {};
    // Stops a placement still waiting from an earlier show all, which would otherwise move windows
    // by an outdated plan.
    if (plan.cancelsPendingPlacement) pendingShowAllPlacement_.cancel();
    if (plan.showAllUsesQuadrants) showAllUsesQuadrants_ = *plan.showAllUsesQuadrants;
    tiling_ = plan.state;
    double now = clock_.uptime();
    std::set<std::uint32_t> restored;
    bool anyRestored = false;
    // Handed to take, which learns from the result whether the window could be restored. Only
    // successful restores count towards the returned set and the delay of the next pass.
    auto bringBack = [&](const ShowAllPlan::Entry& entry) {
        if (accessibility_.setAttributeValue(entry.element, platform::AXAttribute::minimized, false) !=
            platform::AXError::success) {
            return false;
        }
        anyRestored = true;
        if (entry.number) restored.insert(*entry.number);
        // Taking a window out of the Dock does not show it while its application is hidden, so the
        // application is unhidden too.
        if (auto pid = accessibility_.processIdentifier(entry.element); pid.ok() && pid.value) {
            auto application = workspace_.runningApplication(*pid.value);
            if (application && application->isHidden) (void)workspace_.unhide(*pid.value);
        }
        return true;
    };
    for (const auto& display : plan.displays) {
        auto taken = display.take(bringBack);
        // A window brought back may tell its number only now.
        for (auto& entry : taken) {
            if (!entry.number) entry.number = windowNumber(LentoraWindow{entry.element});
        }
        // Applied display by display, each step building on the state left by the one before, and
        // using the windows actually taken, not those planned.
        tiling_ = afterShowAll(std::move(tiling_), display, taken);
        // Other displays need no placement of their own; the regular pass lays them out from the
        // state just stored.
        if (!display.quadrants) continue;
        std::vector<LentoraWindow> placement;
        for (const auto& entry : taken) placement.push_back(LentoraWindow{entry.element});
        // Restored windows and unhidden applications need a moment before they can be placed.
        auto cells = display.quadrantCells(placement.size());
        // The windows and cells are captured by value, as these locals are gone when the timer
        // fires. The weak pointer makes the callback do nothing if the manager no longer exists by
        // then.
        pendingShowAllPlacement_ = clock_.after(showAllPlacementDelay,
                                                [weak = std::weak_ptr<WindowManager*>(lifetime_), placement, cells,
                                                 d = display.number, area = display.area] {
                                                    if (auto self = weak.lock())
                                                        (*self)->placeShowAll(placement, cells, d, area);
                                                });
        resumeTilingAt_ = now + showAllPlacementDelay;
    }
    // Restored windows need time to come back before the pass looks at them.
    if (anyRestored) resumeTilingAt_ = now + showAllPlacementDelay;
    // Returns without a pass when a delay was set above. If nothing was restored and no quadrants
    // are pending, the new layout can be applied right away.
    refreshAutoTiling();
    return restored;
}

void WindowManager::placeShowAll(const std::vector<LentoraWindow>& windows, const std::vector<Rect>& cells,
                                 std::uint32_t display, const Rect& area) {
    // The timer has fired, so the handle no longer stands for anything that could be cancelled.
    pendingShowAllPlacement_ = {};
    std::vector<PlacedWindow> placed;
    // Frames are read now and not when show all began, because restored windows have had the delay
    // to reappear.
    for (const auto& window : windows) placed.push_back({window.el, window.frame(accessibility_)});
    // Decided when the timer fires, since the options may have changed during the delay:
    // configureAutoTiling can have cleared the quadrant flag. The numbers list stays empty when
    // the layout is not kept.
    bool keepsLayout = autoTiling_.primary && showAllUsesQuadrants_;
    std::vector<std::optional<std::uint32_t>> numbers;
    if (keepsLayout) {
        for (const auto& window : windows) numbers.push_back(windowNumber(window));
    }
    auto plan = planQuadrantPlacement(tiling_, placed, numbers, cells, display, area, keepsLayout);
    applyFrameWrites(plan.moves);
    tiling_ = std::move(plan.state);
    // Raised after the frames are written, in the order the plan gives.
    for (auto window : plan.raises) (void)accessibility_.performAction(window, platform::AXAction::raise);
    // Counted from the end of the placement, replacing the earlier deadline, so the next pass does
    // not meet windows that have only just been moved.
    resumeTilingAt_ = clock_.uptime() + showAllPlacementSettle;
}

} // namespace corvane
