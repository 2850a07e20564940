// The auto-tiler of WindowManager: its options, the pass that keeps the displays tiled, and show
// all, which refills the tiles from scratch.
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/MainStackLayout.h"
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

struct WindowManager::PassWindow {
    LentoraWindow window;
    std::uint32_t number;
    std::int32_t processIdentifier;
    // Its frame in Accessibility coordinates; none when it cannot be read.
    std::optional<Rect> frame;
    // The screen that shows most of it, else the main screen.
    platform::Screen screen;
};

struct WindowManager::PassDisplay {
    std::uint32_t number;
    bool isMain;
    platform::Screen screen;
    TilingMode mode;
    std::vector<PassWindow> windows;
};

struct WindowManager::ShowAllEntry {
    LentoraWindow window;
    std::optional<std::uint32_t> number;
    bool minimized = false;
};

namespace {

constexpr double applicationTimeout = 0.15;
// How long the auto-tiler leaves show all's placement alone, while the raised windows settle.
constexpr double placementSettle = 0.35;

bool holds(const std::vector<std::uint32_t>& list, std::uint32_t number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

// Show all's quadrants anchor each window against the outer edges of its cell.
Point quadrantAlignment(std::size_t index, std::size_t count) {
    if (count == 3) return Point{index != 0 ? 1.0 : 0.0, index == 2 ? 1.0 : 0.0};
    return Point{index % 2 == 1 ? 1.0 : 0.0, index >= 2 ? 1.0 : 0.0};
}

} // namespace

// ---- Options and the model

void WindowManager::configureAutoTiling(const AutoTilingOptions& options) {
    AutoTilingOptions old = autoTiling_;
    bool primaryOn = options.primary && !old.primary;
    bool secondaryOn = options.secondary && !old.secondary;
    bool mainLayoutStays = options.primary && options.primaryStyle == old.primaryStyle &&
                           options.primaryLimit == old.primaryLimit;
    if (!mainLayoutStays) {
        showAllUsesQuadrants_ = false;
        // Switched off: every layout is forgotten; the windows stay where they are.
        if (!options.isOn() && old.isOn()) {
            tiledDisplays_.clear();
            missingTileSince_.clear();
            floatingWindows_.clear();
            dirtyDisplays_.clear();
            preferredPrimaryWindows_.clear();
        }
    }
    autoTiling_ = options;
    auto repopulateTiling = [this](bool primary, bool secondary) {
        if (tilingRepopulator_) {
            tilingRepopulator_(primary, secondary, false);
        } else {
            (void)repopulate({}, primary, secondary, false);
        }
    };
    if (primaryOn) {
        lastTiledFocus_.reset();
        repopulateTiling(true, secondaryOn);
    } else if (secondaryOn) {
        repopulateTiling(false, true);
    } else {
        // Called on every refresh of the integration, this is the auto-tiler's clock.
        refreshAutoTiling();
    }
}

std::optional<std::uint32_t> WindowManager::mainDisplay() {
    auto list = screens_.screens();
    if (list.empty()) return std::nullopt;
    return list.front().displayID;
}

std::optional<TilingMode> WindowManager::mode(std::uint32_t display) const {
    auto list = screens_.screens();
    bool isMain = !list.empty() && list.front().displayID == display;
    if (isMain) {
        if (!autoTiling_.primary) return std::nullopt;
        if (showAllUsesQuadrants_ || autoTiling_.primaryStyle == PrimaryTilingStyle::quadrants) {
            return TilingMode::grid(2, 2);
        }
        return TilingMode::stack(autoTiling_.primaryStyle == PrimaryTilingStyle::mainRight, autoTiling_.primaryLimit);
    }
    if (!autoTiling_.secondary) return std::nullopt;
    return TilingMode::grid(autoTiling_.secondaryColumns, autoTiling_.secondaryRows);
}

void WindowManager::floatWindow(const LentoraWindow& window) {
    if (!autoTiling_.isOn()) return;
    auto number = windowNumber(window);
    if (!number) return;
    floatingWindows_.insert(*number);
    preferredPrimaryWindows_.erase(*number);
}

bool WindowManager::hasRecentSelectionInput() {
    for (auto type : {platform::UserInputType::leftMouseDown, platform::UserInputType::rightMouseDown,
                      platform::UserInputType::keyDown}) {
        auto since = events_.secondsSinceLastEvent(platform::EventSourceState::hidSystemState, type);
        if (since && *since < selectionInputWindow) return true;
    }
    return false;
}

void WindowManager::recordAppSelection() {
    if (clock_.uptime() < resumeTilingAt_) return;
    // An application that came to the front by itself (a launch, a closing window) is no choice.
    if (!hasRecentSelectionInput()) return;
    auto application = workspace_.frontmostApplication();
    if (!application || application->processIdentifier == workspace_.currentProcessIdentifier() ||
        application->activationPolicy != platform::ActivationPolicy::regular) {
        return;
    }
    std::string key = application->bundleIdentifier.value_or(std::to_string(application->processIdentifier));
    std::erase(recentlySelectedApps_, key);
    recentlySelectedApps_.insert(recentlySelectedApps_.begin(), key);
}

std::optional<std::string> WindowManager::regularApplicationKey(const LentoraWindow& window) {
    auto pid = accessibility_.processIdentifier(window.el);
    if (!pid.ok() || !pid.value) return std::nullopt;
    return regularApplicationKey(*pid.value);
}

std::optional<std::string> WindowManager::regularApplicationKey(std::int32_t processIdentifier) {
    if (processIdentifier == workspace_.currentProcessIdentifier()) return std::nullopt;
    auto application = workspace_.runningApplication(processIdentifier);
    if (!application || application->activationPolicy != platform::ActivationPolicy::regular) return std::nullopt;
    return application->bundleIdentifier.value_or(std::to_string(application->processIdentifier));
}

TiledDisplay WindowManager::layoutOrNew(std::uint32_t display, const platform::Screen& screen,
                                        const TilingMode& tilingMode) const {
    if (auto found = tiledDisplays_.find(display); found != tiledDisplays_.end()) return found->second;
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
    if (!autoTiling_.isOn() || focusMode_) return;
    // The user is holding a window (or anything else): tiling waits for the release.
    if (pointer_.pressedButtons() != 0) return;
    if (tilingHold_ && tilingHold_()) return;
    double now = clock_.uptime();
    if (now < resumeTilingAt_) return;

    std::optional<std::uint32_t> focus;
    if (autoTiling_.primary) {
        if (auto window = focusedWindow()) focus = windowNumber(*window);
    }
    if (baselineFocusAfterPopulation_) {
        lastTiledFocus_ = focus;
        baselineFocusAfterPopulation_ = false;
    }

    std::vector<PassDisplay> displays;
    auto list = screens_.screens();
    auto main = mainDisplay();
    for (const auto& screen : list) {
        if (!screen.displayID) continue;
        auto tilingMode = mode(*screen.displayID);
        if (!tilingMode) continue;
        displays.push_back({*screen.displayID, screen.displayID == main, screen, *tilingMode, {}});
    }
    // The windows are asked for once and handed to the screen each is on.
    if (!displays.empty()) {
        for (auto& window : tileableWindows(list)) {
            auto on = std::find_if(displays.begin(), displays.end(),
                                   [&](const PassDisplay& display) { return display.screen == window.screen; });
            if (on != displays.end()) on->windows.push_back(std::move(window));
        }
    }
    std::map<std::uint32_t, TiledDisplay> newLayouts;
    std::set<std::uint32_t> grace;
    for (auto& display : displays) layOutDisplay(display, now, focus, newLayouts, grace);
    tiledDisplays_ = std::move(newLayouts);
    // Only displays still waiting out a vanished window stay dirty; the others were applied.
    std::erase_if(dirtyDisplays_, [&](std::uint32_t display) { return !grace.contains(display); });
}

void WindowManager::layOutDisplay(PassDisplay& display, double now, std::optional<std::uint32_t> focus,
                                  std::map<std::uint32_t, TiledDisplay>& newLayouts, std::set<std::uint32_t>& grace) {
    const std::uint32_t d = display.number;
    // Candidates: numbered windows of regular applications that do not float, front to back.
    std::map<std::uint32_t, const PassWindow*> element;
    std::map<std::uint32_t, std::string> app;
    std::vector<std::uint32_t> ids;
    for (const auto& window : display.windows) {
        if (element.contains(window.number) || floatingWindows_.contains(window.number)) continue;
        auto key = regularApplicationKey(window.processIdentifier);
        if (!key) continue;
        element.emplace(window.number, &window);
        app.emplace(window.number, *key);
        ids.push_back(window.number);
    }

    // A window of the previous layout that vanished keeps its tile for a moment: it may only be
    // changing spaces or coming back, and the others should not jump twice.
    auto previousEntry = tiledDisplays_.find(d);
    const TiledDisplay* previous = previousEntry == tiledDisplays_.end() ? nullptr : &previousEntry->second;
    std::vector<std::uint32_t> old = previous ? previous->order : std::vector<std::uint32_t>{};
    bool nothingMissing = std::all_of(old.begin(), old.end(), [&](std::uint32_t number) {
        return element.contains(number) || floatingWindows_.contains(number);
    });
    if (nothingMissing) {
        missingTileSince_.erase(d);
    } else {
        double since = missingTileSince_.try_emplace(d, now).first->second;
        if (now - since < missingTileGrace) {
            newLayouts[d] = *previous;
            grace.insert(d);
            return;
        }
    }

    std::vector<std::uint32_t> kept;
    for (std::uint32_t number : old) {
        if (element.contains(number) && !holds(kept, number)) kept.push_back(number);
    }
    std::vector<std::uint32_t> order = kept;
    for (std::uint32_t number : ids) {
        if (!holds(kept, number)) order.push_back(number);
    }

    std::vector<std::uint32_t> final;
    if (display.isMain) {
        std::set<std::uint32_t> preferred = preferredPrimaryWindows_;
        std::vector<std::uint32_t> rankingOrder = order;
        bool swap = false;
        if (focus && element.contains(*focus)) {
            if (focus == lastTiledFocus_ || !hasRecentSelectionInput()) {
                lastTiledFocus_ = focus;
            } else {
                // The user has just chosen this window: it becomes the main window.
                recordAppSelection();
                lastTiledFocus_ = focus;
                std::erase(rankingOrder, *focus);
                rankingOrder.insert(rankingOrder.begin(), *focus);
                preferred.insert(*focus);
                swap = true;
            }
        }
        auto ranked = MainStackLayout::rankedWindows(rankingOrder, app, {}, preferred, display.mode.capacity(), true);
        // The previous layout's windows keep their relative places; newcomers fill in after them.
        for (std::uint32_t number : kept) {
            if (holds(ranked, number)) final.push_back(number);
        }
        for (std::uint32_t number : ranked) {
            if (!holds(final, number)) final.push_back(number);
        }
        if (swap && display.mode.isStack()) {
            auto chosen = std::find(final.begin(), final.end(), *focus);
            if (chosen != final.end()) std::iter_swap(final.begin(), chosen);
        }
    } else {
        final = order;
    }

    TiledDisplay layout{.order = final,
                        .area = Geo::toAX(display.screen.visibleFrame, screens_.screens()),
                        .gap = 0,
                        .mode = display.mode,
                        .mainFraction = std::nullopt,
                        .stackWeights = {},
                        .columnWeights = {}};
    // Proportions the user dragged into place last as long as the layout keeps its shape.
    if (previous && previous->mode == display.mode) {
        layout.mainFraction = previous->mainFraction;
        layout.columnWeights = previous->columnWeights;
        if (!display.mode.isStack() || final == previous->order) layout.stackWeights = previous->stackWeights;
    }
    newLayouts[d] = layout;

    if (previous && layout == *previous && !dirtyDisplays_.contains(d)) return;
    auto cells = layout.frames(static_cast<std::int64_t>(final.size()));
    std::vector<LentoraWindow> windows;
    std::vector<std::optional<Rect>> frames;
    for (std::size_t j = 0; j < final.size() && j < cells.size(); ++j) {
        windows.push_back(element.at(final[j])->window);
        frames.push_back(element.at(final[j])->frame);
    }
    placeOnCells(windows, frames, cells, [&](std::size_t j) { return layout.alignment(static_cast<std::int64_t>(j)); });
}

void WindowManager::placeOnCells(const std::vector<LentoraWindow>& windows,
                                 const std::vector<std::optional<Rect>>& frames, const std::vector<Rect>& cells,
                                 const std::function<Point(std::size_t)>& alignment) {
    for (std::size_t j = 0; j < windows.size() && j < frames.size() && j < cells.size(); ++j) {
        if (frames[j] && Geo::close(*frames[j], cells[j], tileTolerance)) continue;
        apply(windows[j], cells[j], alignment(j), true);
    }
}

std::vector<WindowManager::PassWindow> WindowManager::tileableWindows(const std::vector<platform::Screen>& list) {
    auto listed = tileableListEntries();
    // The windows of a process are asked for again only when the window server lists others for
    // it than last time, or one it lists was not among them.
    std::map<std::int32_t, KnownProcess> processes;
    for (const auto& entry : listed) processes[entry.processIdentifier].listed.insert(entry.number);
    for (auto& [pid, process] : processes) {
        auto known = knownProcesses_.find(pid);
        bool current = known != knownProcesses_.end() && known->second.listed == process.listed &&
                       std::all_of(process.listed.begin(), process.listed.end(),
                                   [&](std::uint32_t number) { return known->second.elements.contains(number); });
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
        if (element == elements.end()) continue;
        auto earlier = knownWindows_.find(entry.number);
        KnownWindow window;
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
        if (!screen) continue;
        windows.push_back(
            {LentoraWindow{element->second}, entry.number, entry.processIdentifier, window.frame, *screen});
    }
    knownWindows_ = std::move(known);
    return windows;
}

// ---- Show all

WindowManager::MinimizedWindow WindowManager::minimizedWindow(platform::AXElement element) {
    MinimizedWindow record{element, AXReader(accessibility_).windowNumber(element), std::nullopt};
    if (auto frame = LentoraWindow{element}.frame(accessibility_)) {
        if (auto screen = Geo::screen(*frame, screens_.screens())) record.display = screen->displayID;
    }
    return record;
}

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
            if (reader.boolean(window, platform::AXAttribute::minimized) != true) continue;
            if (reader.string(window, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow) continue;
            bool known = std::any_of(list.begin(), list.end(),
                                     [&](const MinimizedWindow& record) { return record.element == window; });
            if (!known) list.push_back(minimizedWindow(window));
        }
    }
    return list;
}

std::set<std::uint32_t> WindowManager::repopulate(const std::vector<MinimizedWindow>& windows, bool primary,
                                                  bool secondary, bool useQuadrants) {
    if (!(autoTiling_.isOn() || useQuadrants) || !accessibility_.isTrusted() || focusMode_) return {};
    if (useQuadrants) pendingShowAllPlacement_.cancel();
    if (primary && autoTiling_.primary) showAllUsesQuadrants_ = useQuadrants;
    double now = clock_.uptime();

    // The application chosen most recently scores highest; those never chosen score 0.
    std::map<std::string, double> scores;
    for (std::size_t i = 0; i < recentlySelectedApps_.size(); ++i) {
        scores.try_emplace(recentlySelectedApps_[i], static_cast<double>(recentlySelectedApps_.size() - i));
    }
    auto list = screens_.screens();
    std::set<std::uint32_t> displays;
    for (const auto& screen : list) {
        if (screen.displayID) displays.insert(*screen.displayID);
    }
    std::optional<std::uint32_t> main = list.empty() ? std::nullopt : list.front().displayID;
    std::set<std::uint32_t> restored;
    bool anyRestored = false;
    std::vector<MinimizedWindow> minimized = useQuadrants ? includeManuallyMinimizedWindows(windows) : windows;
    AXReader reader(accessibility_);

    for (const auto& screen : list) {
        if (!screen.displayID) continue;
        const std::uint32_t d = *screen.displayID;
        bool isMain = d == main;
        if (!(isMain ? primary : secondary)) continue;
        missingTileSince_.erase(d);
        bool quadrantsHere = isMain && useQuadrants;

        std::vector<LentoraWindow> visible;
        TilingMode tilingMode = TilingMode::grid(2, 2);
        if (quadrantsHere) {
            // Quadrants gather windows from every display, floating ones too.
            for (const auto& any : list) {
                auto more = orderedWindows(any);
                visible.insert(visible.end(), more.begin(), more.end());
            }
        } else {
            auto displayMode = mode(d);
            if (!displayMode) continue;
            tilingMode = *displayMode;
            for (const auto& window : orderedWindows(screen)) {
                auto number = windowNumber(window);
                if (number && !floatingWindows_.contains(*number)) visible.push_back(window);
            }
        }

        std::vector<ShowAllEntry> entries;
        std::set<std::uint32_t> seen;
        std::map<std::uint32_t, std::string> keys;
        for (const auto& window : visible) {
            auto number = windowNumber(window);
            if (!number) continue;
            auto key = regularApplicationKey(window);
            if (!key || seen.contains(*number)) continue;
            seen.insert(*number);
            keys.emplace(static_cast<std::uint32_t>(entries.size()), *key);
            entries.push_back({window, number, false});
        }
        for (const auto& record : minimized) {
            // A record without a display, or of a display that is gone, counts for the main one.
            auto effective = record.display && displays.contains(*record.display) ? record.display : main;
            if (effective != d && !quadrantsHere) continue;
            if (reader.boolean(record.element, platform::AXAttribute::minimized) != true) continue;
            if (reader.string(record.element, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow)
                continue;
            if (!quadrantsHere && record.id && floatingWindows_.contains(*record.id)) continue;
            LentoraWindow window{record.element};
            auto key = regularApplicationKey(window);
            if (!key) continue;
            if (record.id) {
                if (seen.contains(*record.id)) continue;
                seen.insert(*record.id);
            }
            keys.emplace(static_cast<std::uint32_t>(entries.size()), *key);
            entries.push_back({window, record.id, true});
        }
        if (isMain) preferredPrimaryWindows_.clear();

        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < entries.size(); ++i) indices.push_back(i);
        auto ranked = MainStackLayout::rankedWindows(indices, keys, scores, {},
                                                     static_cast<std::int64_t>(entries.size()), isMain);
        auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(tilingMode.capacity(), 0));
        std::vector<std::uint32_t> newOrder;
        std::vector<LentoraWindow> placement;
        for (std::uint32_t index : ranked) {
            if (placement.size() >= capacity) break;
            auto& entry = entries[index];
            if (entry.minimized) {
                // A window that refuses to come back does not use up a tile.
                if (accessibility_.setAttributeValue(entry.window.el, platform::AXAttribute::minimized, false) !=
                    platform::AXError::success) {
                    continue;
                }
                anyRestored = true;
                if (entry.number) restored.insert(*entry.number);
                if (auto pid = accessibility_.processIdentifier(entry.window.el); pid.ok() && pid.value) {
                    auto application = workspace_.runningApplication(*pid.value);
                    if (application && application->isHidden) (void)workspace_.unhide(*pid.value);
                }
            }
            if (!entry.number) entry.number = windowNumber(entry.window);
            if (entry.number) {
                newOrder.push_back(*entry.number);
                if (quadrantsHere) floatingWindows_.erase(*entry.number);
            }
            placement.push_back(entry.window);
        }

        if (quadrantsHere) {
            Rect area = Geo::toAX(screen.visibleFrame, list);
            auto cells = MainStackLayout::quadrantFrames(area, static_cast<std::int64_t>(placement.size()), 0, {}, {});
            // Restored windows and unhidden applications need a moment before they can be placed.
            pendingShowAllPlacement_ = clock_.after(showAllPlacementDelay,
                                                    [weak = std::weak_ptr<WindowManager*>(lifetime_), placement, cells,
                                                     d, area] {
                                                        if (auto self = weak.lock())
                                                            (*self)->placeShowAll(placement, cells, d, area);
                                                    });
            resumeTilingAt_ = now + showAllPlacementDelay;
        } else {
            TiledDisplay layout = layoutOrNew(d, screen, tilingMode);
            layout.order = newOrder;
            tiledDisplays_[d] = layout;
            dirtyDisplays_.insert(d);
        }
    }
    // Restored windows need time to come back before the pass looks at them.
    if (anyRestored) resumeTilingAt_ = now + showAllPlacementDelay;
    refreshAutoTiling();
    return restored;
}

void WindowManager::placeShowAll(const std::vector<LentoraWindow>& windows, const std::vector<Rect>& cells,
                                 std::uint32_t display, const Rect& area) {
    pendingShowAllPlacement_ = {};
    std::vector<std::optional<Rect>> frames;
    for (const auto& window : windows) frames.push_back(window.frame(accessibility_));
    placeOnCells(windows, frames, cells, [&](std::size_t i) { return quadrantAlignment(i, windows.size()); });
    if (autoTiling_.primary && showAllUsesQuadrants_) {
        std::vector<std::uint32_t> order;
        for (const auto& window : windows) {
            if (auto number = windowNumber(window)) order.push_back(*number);
        }
        tiledDisplays_[display] = TiledDisplay{.order = order,
                                               .area = area,
                                               .gap = 0,
                                               .mode = TilingMode::grid(2, 2),
                                               .mainFraction = std::nullopt,
                                               .stackWeights = {},
                                               .columnWeights = {}};
        dirtyDisplays_.erase(display);
        // The focus the placement leaves behind is not the user's choice.
        baselineFocusAfterPopulation_ = true;
    }
    // The best-ranked window ends frontmost.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        (void)accessibility_.performAction(window->el, platform::AXAction::raise);
    }
    resumeTilingAt_ = clock_.uptime() + placementSettle;
}

} // namespace corvane
