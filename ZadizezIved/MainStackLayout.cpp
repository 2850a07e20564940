/*
 * Computes window cells inside an area and picks which windows are to fill them. The layouts
 * answer an unusable area or a count below one with an empty result; otherwise they limit the gap,
 * inset the area by it and cut the rest into rows and columns. Weights are relative, so they need
 * not add up to 1. rankedWindows() orders and filters the candidates, and resizedWeights()
 * recomputes the weights when one cell gets a new share. The functions work on their arguments
 * alone and keep no state.
 */
#include "ZadizezIved/MainStackLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace corvane::MainStackLayout {

namespace {

// Areas with a non-finite edge or without positive size hold no cells.
bool usable(const Rect& area) {
    return std::isfinite(area.origin.x) && std::isfinite(area.origin.y) && std::isfinite(area.size.width) &&
           std::isfinite(area.size.height) && area.size.width > 0 && area.size.height > 0;
}

// The gap never goes below 0 nor above the smallest limit; a gap that is not a number is none.
double clampedGap(double gap, std::initializer_list<double> limits) {
    if (std::isnan(gap)) return 0;
    return std::max(0.0, std::min(gap, std::min(limits)));
}

// One bad weight discards the whole list: {2, 0} for two cells becomes {1, 1}. This way spans()
// divides by a positive sum.
std::vector<double> effectiveWeights(const std::vector<double>& weights, std::int64_t count) {
    bool valid = static_cast<std::int64_t>(weights.size()) == count &&
                 std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0 && std::isfinite(w); });
    return valid ? weights : std::vector<double>(static_cast<std::size_t>(count), 1.0);
}

// The start and end of each of `count` runs along one axis from `start` to `end`.
std::vector<std::pair<double, double>> spans(double start, double end, std::int64_t count, double gap,
                                             const std::vector<double>& weights) {
    std::vector<std::pair<double, double>> result;
    if (count <= 0) return result;
    auto w = effectiveWeights(weights, count);
    double sum = std::accumulate(w.begin(), w.end(), 0.0);
    // From 0 to 101 with three equal weights and a gap of 5, 91 is left to share. The cells are 0
    // to 30, 35 to 65 and 70 to 101.
    double available = (end - start) - static_cast<double>(count - 1) * gap;
    double cumulative = 0;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        double offset = static_cast<double>(i) * gap;
        double from = start + std::floor(cumulative * available / sum) + offset;
        cumulative += w[static_cast<std::size_t>(i)];
        // The last cell ends exactly at the edge and takes what rounding down left over. The next
        // cell starts from the same rounded sum plus one more gap, so a whole gap lies between
        // neighbours.
        double to = i + 1 == count ? end : start + std::floor(cumulative * available / sum) + offset;
        result.emplace_back(from, to);
    }
    return result;
}

// The main cell of a two-part layout: the left share `fraction` of the inner area less one gap.
Rect leftColumn(const Rect& inner, double fraction, double gap) {
    return Rect(inner.minX(), inner.minY(), std::floor(fraction * (inner.width() - gap)), inner.height());
}

// What lies right of the left column, one gap away, to the inner area's right edge.
Rect rightOf(const Rect& left, const Rect& inner, double gap) {
    double x = left.maxX() + gap;
    return Rect(x, inner.minY(), inner.maxX() - x, inner.height());
}

} // namespace

// Apart from NaN the gap is used as given; the layouts below limit it before they call this.
std::vector<Rect> rows(const Rect& area, std::int64_t count, double gap, const std::vector<double>& weights) {
    std::vector<Rect> result;
    if (count <= 0) return result;
    if (std::isnan(gap)) gap = 0;
    for (auto [top, bottom] : spans(area.minY(), area.maxY(), count, gap, weights)) {
        result.emplace_back(area.minX(), top, area.width(), bottom - top);
    }
    return result;
}

std::vector<Rect> gridFrames(const Rect& area, std::int64_t columns, std::int64_t rowCount, double gap,
                             const std::vector<double>& columnWeights, const std::vector<double>& rowWeights) {
    if (columns <= 0 || rowCount <= 0 || !usable(area)) return {};
    // At these limits equally weighted cells are as wide or high as the gap: a width of 500 with
    // two columns allows 100, and three gaps plus two cells of 100 fill it.
    double g = clampedGap(gap, {area.width() / static_cast<double>(2 * columns + 1),
                                area.height() / static_cast<double>(2 * rowCount + 1)});
    Rect inner = area.insetBy(g, g);
    auto columnSpans = spans(inner.minX(), inner.maxX(), columns, g, columnWeights);
    auto rowCells = rows(inner, rowCount, g, rowWeights);
    std::vector<Rect> result;
    result.reserve(columnSpans.size() * rowCells.size());
    for (const auto& row : rowCells) {
        for (auto [left, right] : columnSpans) result.emplace_back(left, row.minY(), right - left, row.height());
    }
    return result;
}

std::vector<Rect> frames(const Rect& area, std::int64_t count, double gap, std::optional<double> mainFraction,
                         const std::vector<double>& stackWeights, bool mainOnRight) {
    if (count <= 0 || !usable(area)) return {};
    // A lone window counts as one row, which puts the height limit at a third; otherwise the stack
    // has one row fewer than there are windows.
    std::int64_t stacked = count == 1 ? 1 : count - 1;
    double g = clampedGap(gap, {area.width() / 5, area.height() / static_cast<double>(2 * stacked + 1)});
    Rect inner = area.insetBy(g, g);
    if (count == 1) return {inner};

    // A fraction that is not a number would make every cell NaN; the default serves instead.
    double fraction = mainFraction && std::isfinite(*mainFraction) ? *mainFraction : (count == 2 ? 0.5 : 0.6);
    Rect main = leftColumn(inner, fraction, g);
    std::vector<Rect> result{main};
    auto stack = rows(rightOf(main, inner, g), count - 1, g, stackWeights);
    result.insert(result.end(), stack.begin(), stack.end());
    if (mainOnRight) {
        // Mirrors each cell about the middle of the inner area, sizes unchanged. With the inner
        // area from 0 to 105, a main cell at 0 to 60 moves to 45 to 105, and a stack cell at 65 to
        // 105 moves to 0 to 40.
        for (auto& cell : result) cell.origin.x = inner.minX() + inner.maxX() - cell.maxX();
    }
    return result;
}

std::vector<Rect> quadrantFrames(const Rect& area, std::int64_t count, double gap,
                                 const std::vector<double>& columnWeights, const std::vector<double>& rowWeights) {
    if (count <= 0 || !usable(area)) return {};
    if (count == 1) {
        double g = clampedGap(gap, {area.width() / 5, area.height() / 3});
        return {area.insetBy(g, g)};
    }
    if (count == 2) {
        auto halves = gridFrames(area, 2, 1, gap, columnWeights, rowWeights);
        halves.resize(std::min<std::size_t>(halves.size(), 2));
        return halves;
    }
    if (count == 3) {
        // Only the ratio of the two weights matters: {3, 1} gives the left cell 0.75 of the width
        // left after the gap.
        auto w = effectiveWeights(columnWeights, 2);
        double fraction = w[0] / (w[0] + w[1]);
        double g = clampedGap(gap, {area.width() / 5, area.height() / 5});
        Rect inner = area.insetBy(g, g);
        Rect left = leftColumn(inner, fraction, g);
        std::vector<Rect> result{left};
        auto right = rows(rightOf(left, inner, g), 2, g, rowWeights);
        result.insert(result.end(), right.begin(), right.end());
        return result;
    }
    // Any count above three gives four cells.
    return gridFrames(area, 2, 2, gap, columnWeights, rowWeights);
}

std::vector<std::uint32_t> rankedWindows(const std::vector<std::uint32_t>& orderedIDs,
                                         const std::map<std::uint32_t, std::string>& appByWindow,
                                         const std::map<std::string, double>& foregroundSeconds,
                                         const std::set<std::uint32_t>& preferred, std::int64_t limit, bool onePerApp) {
    if (limit < 1) return {};
    struct Entry {
        std::uint32_t id;
        std::size_t position;
        bool preferred;
        double score;
    };
    auto score = [&](std::uint32_t id) {
        auto app = appByWindow.find(id);
        if (app == appByWindow.end()) return 0.0;
        auto seconds = foregroundSeconds.find(app->second);
        // A score that is not a number would break the ordering; it counts as none.
        return seconds == foregroundSeconds.end() || std::isnan(seconds->second) ? 0.0 : seconds->second;
    };
    std::vector<Entry> entries;
    entries.reserve(orderedIDs.size());
    for (std::size_t i = 0; i < orderedIDs.size(); ++i) {
        std::uint32_t id = orderedIDs[i];
        entries.push_back({id, i, preferred.contains(id), score(id)});
    }
    bool byPreference = !preferred.empty();
    bool byScore = !appByWindow.empty();
    // Position decides last and differs for each entry, so the order is fully determined although
    // std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (byPreference && a.preferred != b.preferred) return a.preferred;
        if (byScore && a.score != b.score) return a.score > b.score;
        return a.position < b.position;
    });

    std::vector<std::uint32_t> kept;
    std::set<std::string> appsTaken;
    for (const auto& entry : entries) {
        if (static_cast<std::int64_t>(kept.size()) >= limit) break;
        auto app = appByWindow.find(entry.id);
        if (app == appByWindow.end()) continue;
        // insert() reports false for an app already taken, so its best-ranked window is the one
        // kept. With windows 1, 2, 3 of apps A, B, A, scores of 10 for A and 50 for B, none
        // preferred and a limit of 2, the result is 2, 1.
        if (onePerApp && !appsTaken.insert(app->second).second) continue;
        kept.push_back(entry.id);
    }
    return kept;
}

std::vector<double> resizedWeights(const std::vector<double>& weights, std::int64_t count, std::int64_t index,
                                   double fraction) {
    if (count <= 0) return {};
    auto n = static_cast<std::size_t>(count);
    std::vector<double> start = weights.size() == n ? weights : std::vector<double>(n, 1.0 / static_cast<double>(n));
    // A fraction of 0.95 becomes 0.85, which leaves 0.15 for the other cells together.
    double share = std::clamp(fraction, 0.12, 0.85);
    double others = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::int64_t>(i) != index) others += start[i];
    }
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The others keep their proportions: {0.5, 0.3, 0.2} with index 0 at 0.7 becomes {0.7,
        // 0.18, 0.12}. For a single cell at index 0 the sum of the others is 0, but only the share
        // is used and nothing is divided.
        result[i] = static_cast<std::int64_t>(i) == index ? share : start[i] * (1 - share) / others;
    }
    return result;
}

} // namespace corvane::MainStackLayout
