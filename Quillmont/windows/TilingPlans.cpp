#include "Quillmont/windows/TilingPlans.h"

#include "Quillmont/windows/Geo.h"
#include "ZadizezIved/MainStackLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

bool holds(const std::vector<std::uint32_t>& list, std::uint32_t number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

std::optional<std::size_t> indexOf(const std::vector<std::uint32_t>& order, std::uint32_t number) {
    auto found = std::find(order.begin(), order.end(), number);
    if (found == order.end()) return std::nullopt;
    return static_cast<std::size_t>(found - order.begin());
}

std::size_t capacityOf(const TilingMode& mode) {
    return static_cast<std::size_t>(std::max<std::int64_t>(mode.capacity(), 0));
}

// ---- The pass, one display

struct DisplayPass {
    const TilingState& before;
    const PassSnapshot& snapshot;
    PassPlan& plan;
    std::set<std::uint32_t>& grace;
    std::map<std::uint32_t, TiledDisplay>& newLayouts;

    // The windows that take part, by number, and their applications.
    std::map<std::uint32_t, const PassSnapshot::Window*> candidates;
    std::map<std::uint32_t, std::string> applications;
    std::vector<std::uint32_t> frontToBack;

    void collect(const PassSnapshot::Display& display) {
        // Numbered windows of regular applications that do not float, front to back.
        for (const auto& window : display.windows) {
            if (candidates.contains(window.number) || before.floatingWindows.contains(window.number)) continue;
            if (!window.application) continue;
            candidates.emplace(window.number, &window);
            applications.emplace(window.number, *window.application);
            frontToBack.push_back(window.number);
        }
    }

    // A window of the previous layout that vanished keeps its tile for a moment: it may only be
    // changing spaces or coming back, and the others should not jump twice. True while waiting.
    bool waitsForMissing(std::uint32_t d, const TiledDisplay* previous) {
        std::vector<std::uint32_t> old = previous ? previous->order : std::vector<std::uint32_t>{};
        bool nothingMissing = std::all_of(old.begin(), old.end(), [&](std::uint32_t number) {
            return candidates.contains(number) || before.floatingWindows.contains(number);
        });
        if (nothingMissing) {
            plan.state.missingTileSince.erase(d);
            return false;
        }
        double since = plan.state.missingTileSince.try_emplace(d, snapshot.now).first->second;
        if (snapshot.now - since >= missingTileGrace) return false;
        newLayouts[d] = *previous;
        grace.insert(d);
        return true;
    }

    // The main display ranks its windows: one per application, at most its capacity, the
    // previous layout's windows first, and a window the user has just chosen in the main cell.
    std::vector<std::uint32_t> ranked(const TilingMode& mode, const std::vector<std::uint32_t>& kept,
                                      const std::vector<std::uint32_t>& order) {
        std::set<std::uint32_t> preferred = before.preferredPrimaryWindows;
        std::vector<std::uint32_t> rankingOrder = order;
        auto focus = snapshot.focus;
        bool swap = false;
        if (focus && candidates.contains(*focus)) {
            if (focus == plan.state.lastTiledFocus || !snapshot.recentSelectionInput) {
                plan.state.lastTiledFocus = focus;
            } else {
                // The user has just chosen this window: it becomes the main window.
                plan.recordSelection = true;
                plan.state.lastTiledFocus = focus;
                std::erase(rankingOrder, *focus);
                rankingOrder.insert(rankingOrder.begin(), *focus);
                preferred.insert(*focus);
                swap = true;
            }
        }
        auto best = MainStackLayout::rankedWindows(rankingOrder, applications, {}, preferred, mode.capacity(), true);
        // The previous layout's windows keep their relative places; newcomers fill in after them.
        std::vector<std::uint32_t> final;
        for (std::uint32_t number : kept) {
            if (holds(best, number)) final.push_back(number);
        }
        for (std::uint32_t number : best) {
            if (!holds(final, number)) final.push_back(number);
        }
        if (swap && mode.isStack()) {
            auto chosen = std::find(final.begin(), final.end(), *focus);
            if (chosen != final.end()) std::iter_swap(final.begin(), chosen);
        }
        return final;
    }

    void run(const PassSnapshot::Display& display) {
        const std::uint32_t d = display.number;
        collect(display);
        auto previousEntry = before.tiledDisplays.find(d);
        const TiledDisplay* previous = previousEntry == before.tiledDisplays.end() ? nullptr : &previousEntry->second;
        if (waitsForMissing(d, previous)) return;

        std::vector<std::uint32_t> kept;
        if (previous) {
            for (std::uint32_t number : previous->order) {
                if (candidates.contains(number) && !holds(kept, number)) kept.push_back(number);
            }
        }
        std::vector<std::uint32_t> order = kept;
        for (std::uint32_t number : frontToBack) {
            if (!holds(kept, number)) order.push_back(number);
        }
        // Other displays keep every window in order; those past the last cell get none.
        std::vector<std::uint32_t> final = display.isMain ? ranked(display.mode, kept, order) : order;

        TiledDisplay layout{.order = final,
                            .area = display.area,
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

        if (previous && layout == *previous && !before.dirtyDisplays.contains(d)) return;
        auto cells = layout.frames(static_cast<std::int64_t>(final.size()));
        std::vector<PlacedWindow> windows;
        for (std::size_t j = 0; j < final.size() && j < cells.size(); ++j) {
            const auto& window = *candidates.at(final[j]);
            windows.push_back({window.element, window.frame});
        }
        auto moves = cellWrites(windows, cells,
                                [&](std::size_t j) { return layout.alignment(static_cast<std::int64_t>(j)); });
        plan.moves.insert(plan.moves.end(), moves.begin(), moves.end());
    }
};

// ---- Resizing, which column and row a cell is in

struct CellPosition {
    std::int64_t column = 0;
    std::int64_t row = -1; // none: the cell spans every row
    std::int64_t columns = 1;
    std::int64_t rows = 1;
};

// A resize counts along an edge or a length only when it changed by this many points.
constexpr double resizeThreshold = 4.0;

bool moved(double before, double after) { return std::abs(after - before) >= resizeThreshold; }

// Where cell i of `count` windows lies; none when the window has no cell.
std::optional<CellPosition> cellPosition(const TilingMode& m, std::int64_t i, std::int64_t count) {
    CellPosition cell;
    if (m.isStack()) {
        if (i >= m.limit) return std::nullopt;
        cell.row = i - 1; // the main window has no row
        // The stack holds at most limit − 1 windows, however long the order is.
        cell.rows = std::min(count, m.limit) - 1;
    } else if (m.isQuadrants()) {
        // A window past the four quadrants has no cell to resize.
        if (i >= 4) return std::nullopt;
        cell.columns = 2;
        if (count == 3) {
            cell.column = std::min<std::int64_t>(i, 1);
            cell.row = i - 1; // the left window spans both rows
            cell.rows = 2;
        } else {
            cell.column = i % 2;
            cell.row = i / 2;
            cell.rows = count == 2 ? 1 : 2;
        }
    } else {
        if (m.columns <= 0 || m.rows <= 0 || i >= m.columns * m.rows) return std::nullopt;
        cell.columns = m.columns;
        cell.rows = m.rows;
        cell.column = i % cell.columns;
        cell.row = i / cell.columns;
    }
    return cell;
}

// The weights of a run of `count` cells after cell `index` of them was resized from `from` to
// `to` (its start edge, end edge and length along the run): with two cells only the edge
// between them counts.
std::vector<double> resizedRun(const std::vector<double>& weights, std::int64_t count, std::int64_t index,
                               double runStart, double runEnd, double available, double fromStart, double fromEnd,
                               double toStart, double toEnd) {
    if (count == 2 && index == 1) {
        if (!moved(fromStart, toStart)) return weights;
        return MainStackLayout::resizedWeights(weights, 2, 1, (runEnd - toStart) / available);
    }
    if (count == 2 && index == 0) {
        if (!moved(fromEnd, toEnd)) return weights;
        return MainStackLayout::resizedWeights(weights, 2, 0, (toEnd - runStart) / available);
    }
    if (!moved(fromEnd - fromStart, toEnd - toStart)) return weights;
    return MainStackLayout::resizedWeights(weights, count, index, (toEnd - toStart) / available);
}

// ---- Show all

// Show all's quadrants anchor each window against the outer edges of its cell.
Point quadrantAlignment(std::size_t index, std::size_t count) {
    if (count == 3) return Point{index != 0 ? 1.0 : 0.0, index == 2 ? 1.0 : 0.0};
    return Point{index % 2 == 1 ? 1.0 : 0.0, index >= 2 ? 1.0 : 0.0};
}

// The candidates of one display, before ranking, with their application keys by index.
struct ShowAllCandidates {
    std::vector<ShowAllPlan::Entry> entries;
    std::map<std::uint32_t, std::string> keys;
    std::set<std::uint32_t> seen;

    void add(const ShowAllSnapshot::Window& window, bool minimized) {
        if (window.number) {
            if (seen.contains(*window.number)) return;
            seen.insert(*window.number);
        }
        keys.emplace(static_cast<std::uint32_t>(entries.size()), *window.application);
        entries.push_back({window.element, window.number, minimized});
    }
};

} // namespace

std::optional<TilingMode> tilingMode(const AutoTilingOptions& options, bool isMain, bool showAllUsesQuadrants) {
    if (isMain) {
        if (!options.primary) return std::nullopt;
        if (showAllUsesQuadrants || options.primaryStyle == PrimaryTilingStyle::quadrants) {
            return TilingMode::grid(2, 2);
        }
        return TilingMode::stack(options.primaryStyle == PrimaryTilingStyle::mainRight, options.primaryLimit);
    }
    if (!options.secondary) return std::nullopt;
    return TilingMode::grid(options.secondaryColumns, options.secondaryRows);
}

std::vector<FrameWrite> cellWrites(const std::vector<PlacedWindow>& windows, const std::vector<Rect>& cells,
                                   const std::function<Point(std::size_t)>& alignment) {
    std::vector<FrameWrite> writes;
    for (std::size_t j = 0; j < windows.size() && j < cells.size(); ++j) {
        const auto& frame = windows[j].frame;
        if (frame && Geo::close(*frame, cells[j], cellTolerance)) continue;
        writes.push_back({windows[j].element, cells[j], alignment(j)});
    }
    return writes;
}

bool passNeedsSelectionInput(const TilingState& state, std::optional<std::uint32_t> focus) {
    // After show all placed windows, the focus it leaves counts as seen.
    return focus && !state.baselineFocusAfterPopulation && focus != state.lastTiledFocus;
}

PassPlan planPass(const TilingState& state, const PassSnapshot& snapshot) {
    PassPlan plan{.state = state, .recordSelection = false, .moves = {}};
    if (plan.state.baselineFocusAfterPopulation) {
        plan.state.lastTiledFocus = snapshot.focus;
        plan.state.baselineFocusAfterPopulation = false;
    }
    std::map<std::uint32_t, TiledDisplay> newLayouts;
    std::set<std::uint32_t> grace;
    for (const auto& display : snapshot.displays) {
        DisplayPass{state, snapshot, plan, grace, newLayouts, {}, {}, {}}.run(display);
    }
    plan.state.tiledDisplays = std::move(newLayouts);
    // Only displays still waiting out a vanished window stay dirty; the others were applied.
    std::erase_if(plan.state.dirtyDisplays, [&](std::uint32_t display) { return !grace.contains(display); });
    return plan;
}

std::optional<TilingState> planTileResize(const TilingState& state, std::uint32_t display, std::uint32_t window,
                                          const Rect& from, const Rect& to) {
    if (state.floatingWindows.contains(window)) return std::nullopt;
    auto found = state.tiledDisplays.find(display);
    if (found == state.tiledDisplays.end()) return std::nullopt;
    TiledDisplay layout = found->second;
    auto at = indexOf(layout.order, window);
    if (!at) return std::nullopt;
    const auto i = static_cast<std::int64_t>(*at);
    const auto count = static_cast<std::int64_t>(layout.order.size());
    const TilingMode& m = layout.mode;
    const Rect& area = layout.area;
    const double g = layout.gap;

    // A single quadrant window fills the display and has nothing to share: it is only put back.
    if (!(m.isQuadrants() && count == 1)) {
        auto cell = cellPosition(m, i, count);
        if (!cell) return std::nullopt;
        // Width: the main cell's share of a stack, or the column weights of a grid.
        if (m.isStack()) {
            double available = area.width() - 3 * g;
            if (count > 1 && available > 0 && moved(from.width(), to.width())) {
                double share = to.width() / available;
                if (i > 0) share = 1 - share;
                layout.mainFraction = std::clamp(share, 0.2, 0.8);
            }
        } else if (double available = area.width() - static_cast<double>(cell->columns + 1) * g;
                   available > 0 && cell->columns > 1) {
            layout.columnWeights = resizedRun(layout.columnWeights, cell->columns, cell->column, area.minX(),
                                              area.maxX(), available, from.minX(), from.maxX(), to.minX(), to.maxX());
        }
        // Height, for a cell in a column of several rows.
        if (cell->row >= 0 && cell->rows > 1) {
            double available = area.height() - static_cast<double>(cell->rows + 1) * g;
            if (available > 0) {
                layout.stackWeights = resizedRun(layout.stackWeights, cell->rows, cell->row, area.minY(), area.maxY(),
                                                 available, from.minY(), from.maxY(), to.minY(), to.maxY());
            }
        }
    }
    // Also when nothing counted: the window snaps back to its cell.
    TilingState next = state;
    next.tiledDisplays[display] = layout;
    next.dirtyDisplays.insert(display);
    return next;
}

bool showAllLooksAt(const AutoTilingOptions& options, bool isMain, bool primary, bool secondary, bool useQuadrants) {
    if (useQuadrants && primary) return true;
    return isMain ? primary && options.primary : secondary && options.secondary;
}

std::vector<ShowAllPlan::Entry> ShowAllPlan::Display::take(const std::function<bool(const Entry&)>& bringBack) const {
    std::vector<Entry> taken;
    for (const auto& entry : ranked) {
        if (taken.size() >= capacity) break;
        // A window that refuses to come back does not use up a tile.
        if (entry.minimized && !bringBack(entry)) continue;
        taken.push_back(entry);
    }
    return taken;
}

std::vector<Rect> ShowAllPlan::Display::quadrantCells(std::size_t count) const {
    return MainStackLayout::quadrantFrames(area, static_cast<std::int64_t>(count), 0, {}, {});
}

ShowAllPlan planShowAll(const TilingState& state, const AutoTilingOptions& options, const ShowAllSnapshot& snapshot,
                        bool primary, bool secondary, bool useQuadrants) {
    ShowAllPlan plan{.state = state};
    if (!(options.isOn() || useQuadrants)) return plan;
    plan.runs = true;
    plan.cancelsPendingPlacement = useQuadrants;
    if (primary && options.primary) plan.showAllUsesQuadrants = useQuadrants;

    // The application chosen most recently scores highest; those never chosen score 0.
    std::map<std::string, double> scores;
    const auto& recent = snapshot.recentlySelectedApps;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        scores.try_emplace(recent[i], static_cast<double>(recent.size() - i));
    }
    std::set<std::uint32_t> displays;
    for (const auto& screen : snapshot.screens) {
        if (screen.display) displays.insert(*screen.display);
    }
    std::optional<std::uint32_t> main = snapshot.screens.empty() ? std::nullopt : snapshot.screens.front().display;

    for (const auto& screen : snapshot.screens) {
        if (!screen.display) continue;
        const std::uint32_t d = *screen.display;
        bool isMain = d == main;
        if (!(isMain ? primary : secondary)) continue;
        plan.state.missingTileSince.erase(d);
        bool quadrantsHere = isMain && useQuadrants;
        // Quadrants are laid out afresh whatever the style; a refilled main display is not in
        // show all's quadrants any more.
        auto mode = quadrantsHere ? std::optional<TilingMode>(TilingMode::grid(2, 2))
                                  : tilingMode(options, isMain, false);
        if (!mode) continue;

        ShowAllCandidates candidates;
        if (quadrantsHere) {
            // Quadrants gather windows from every display, floating ones too.
            for (const auto& any : snapshot.screens) {
                for (const auto& window : any.windows) {
                    if (window.number && window.application) candidates.add(window, false);
                }
            }
        } else {
            for (const auto& window : screen.windows) {
                if (!window.number || state.floatingWindows.contains(*window.number)) continue;
                if (window.application) candidates.add(window, false);
            }
        }
        for (const auto& record : snapshot.minimized) {
            // A record without a display, or of a display that is gone, counts for the main one.
            auto effective = record.display && displays.contains(*record.display) ? record.display : main;
            if (effective != d && !quadrantsHere) continue;
            if (!record.minimized || !record.standard) continue;
            const auto& number = record.window.number;
            if (!quadrantsHere && number && state.floatingWindows.contains(*number)) continue;
            if (record.window.application) candidates.add(record.window, true);
        }
        if (isMain) plan.state.preferredPrimaryWindows.clear();

        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < candidates.entries.size(); ++i) indices.push_back(i);
        auto ranked = MainStackLayout::rankedWindows(indices, candidates.keys, scores, {},
                                                     static_cast<std::int64_t>(indices.size()), isMain);
        ShowAllPlan::Display display{.number = d,
                                     .quadrants = quadrantsHere,
                                     .area = screen.area,
                                     .capacity = capacityOf(*mode),
                                     .ranked = {},
                                     .layout = std::nullopt};
        for (std::uint32_t index : ranked) display.ranked.push_back(candidates.entries[index]);
        if (!quadrantsHere) {
            auto existing = plan.state.tiledDisplays.find(d);
            display.layout = existing != plan.state.tiledDisplays.end() ? existing->second
                                                                        : TiledDisplay{.order = {},
                                                                                       .area = screen.area,
                                                                                       .gap = 0,
                                                                                       .mode = *mode,
                                                                                       .mainFraction = std::nullopt,
                                                                                       .stackWeights = {},
                                                                                       .columnWeights = {}};
        }
        plan.displays.push_back(std::move(display));
    }
    return plan;
}

TilingState afterShowAll(TilingState state, const ShowAllPlan::Display& display,
                         const std::vector<ShowAllPlan::Entry>& taken) {
    std::vector<std::uint32_t> order;
    for (const auto& entry : taken) {
        if (entry.number) order.push_back(*entry.number);
    }
    if (display.quadrants) {
        for (std::uint32_t number : order) state.floatingWindows.erase(number);
        return state;
    }
    TiledDisplay layout = display.layout.value_or(TiledDisplay{});
    layout.order = std::move(order);
    state.tiledDisplays[display.number] = std::move(layout);
    state.dirtyDisplays.insert(display.number);
    return state;
}

QuadrantPlacementPlan planQuadrantPlacement(TilingState state, const std::vector<PlacedWindow>& windows,
                                            const std::vector<std::optional<std::uint32_t>>& numbers,
                                            const std::vector<Rect>& cells, std::uint32_t display, const Rect& area,
                                            bool keepsLayout) {
    QuadrantPlacementPlan plan;
    plan.moves = cellWrites(windows, cells, [&](std::size_t i) { return quadrantAlignment(i, windows.size()); });
    if (keepsLayout) {
        std::vector<std::uint32_t> order;
        for (const auto& number : numbers) {
            if (number) order.push_back(*number);
        }
        state.tiledDisplays[display] = TiledDisplay{.order = std::move(order),
                                                    .area = area,
                                                    .gap = 0,
                                                    .mode = TilingMode::grid(2, 2),
                                                    .mainFraction = std::nullopt,
                                                    .stackWeights = {},
                                                    .columnWeights = {}};
        state.dirtyDisplays.erase(display);
        // The focus the placement leaves behind is not the user's choice.
        state.baselineFocusAfterPopulation = true;
    }
    // The best-ranked window ends frontmost.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) plan.raises.push_back(window->element);
    plan.state = std::move(state);
    return plan;
}

} // namespace corvane
