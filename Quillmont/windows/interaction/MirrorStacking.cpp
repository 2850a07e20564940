#include "Quillmont/windows/interaction/MirrorStacking.h"

#include <algorithm>
#include <set>

namespace corvane {

MirrorStacking::MirrorStacking(platform::WindowStacking& stacking, platform::Scheduler& mainQueue, Source source)
    : stacking_(stacking), mainQueue_(mainQueue), source_(std::move(source)) {
    changes_ = stacking_.observeStacking(lifetime_.guard([](MirrorStacking& self) { self.update(); }));
}

void MirrorStacking::update() {
    if (pending_) return;
    pending_ = true;
    mainQueue_.post(lifetime_.guard([](MirrorStacking& self) {
        self.pending_ = false;
        self.restack();
    }));
}

void MirrorStacking::restack() {
    Windows windows = source_ ? source_() : Windows{};
    // Nothing to place: the server is not asked anything.
    if (windows.copies.empty()) return;
    std::vector<std::uint32_t> asked = windows.own;
    asked.insert(asked.end(), windows.copies.begin(), windows.copies.end());
    auto snapshot = stacking_.snapshot(asked);
    if (!snapshot) return;
    for (const Move& move : moves(*snapshot, windows)) {
        if (move.below) {
            (void)stacking_.placeBelow(move.copy, *move.below);
        } else {
            (void)stacking_.raiseToTop(move.copy);
        }
    }
}

std::vector<MirrorStacking::Move> MirrorStacking::moves(const platform::WindowStacking::Snapshot& snapshot,
                                                        const Windows& windows) {
    auto topLevelsOf = [&](const std::vector<std::uint32_t>& list) {
        std::set<std::uint32_t> found;
        for (std::uint32_t window : list) {
            if (auto top = snapshot.topLevels.find(window); top != snapshot.topLevels.end()) found.insert(top->second);
        }
        return found;
    };
    const std::set<std::uint32_t> own = topLevelsOf(windows.own);
    const std::set<std::uint32_t> copies = topLevelsOf(windows.copies);
    const auto& levels = snapshot.bottomToTop;
    const auto count = static_cast<std::ptrdiff_t>(levels.size());

    // From the top down: our own windows above every other application's window, and the
    // highest of those other windows, which the copies must stay above. Docks, pop-ups nobody
    // manages and the copies themselves neither end that run nor belong to it.
    std::optional<std::ptrdiff_t> lowestOwn;
    std::ptrdiff_t highestOther = -1;
    for (std::ptrdiff_t at = count - 1; at >= 0; --at) {
        const auto& level = levels[static_cast<std::size_t>(at)];
        if (copies.contains(level.window)) continue;
        if (own.contains(level.window)) {
            lowestOwn = at;
        } else if (level.application) {
            highestOther = at;
            break;
        }
    }
    const std::ptrdiff_t ceiling = lowestOwn.value_or(count);

    std::vector<std::uint32_t> shown;
    bool inPlace = true;
    for (std::ptrdiff_t at = 0; at < count; ++at) {
        const std::uint32_t window = levels[static_cast<std::size_t>(at)].window;
        if (!copies.contains(window)) continue;
        shown.push_back(window);
        if (at <= highestOther || at >= ceiling) inPlace = false;
    }
    std::vector<Move> moves;
    if (inPlace) return moves;
    // Bottom copy first: each next one lands between the last and the window above them, so
    // the copies keep their order.
    std::optional<std::uint32_t> below;
    if (lowestOwn) below = levels[static_cast<std::size_t>(*lowestOwn)].window;
    for (std::uint32_t copy : shown) moves.push_back(Move{copy, below});
    return moves;
}

} // namespace corvane
