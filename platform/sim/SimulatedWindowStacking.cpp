/*
 * Keeps the top-level windows in a bottom-to-top list and moves entries within it. Restacks and
 * the window manager's raise share move(), which either reorders the list or leaves it untouched
 * and returns false; changed() tells the observers only once the list is up to date. A second map
 * leads from a window to the top-level one that holds it, and show() and hide() must keep it in
 * step with the list.
 */
#include "platform/sim/SimulatedWindowStacking.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

SimulatedWindowStacking::SimulatedWindowStacking()
    : observers_(std::make_shared<std::map<int, std::function<void()>>>()) {}

SimulatedWindowStacking::~SimulatedWindowStacking() = default;

std::optional<WindowStacking::Snapshot> SimulatedWindowStacking::snapshot(const std::vector<std::uint32_t>& windows) {
    if (failSnapshot_) {
        failSnapshot_ = false;
        return std::nullopt;
    }
    Snapshot snapshot;
    snapshot.bottomToTop = levels_;
    for (std::uint32_t window : windows) {
        // A window with no known top level is left out of the map; the snapshot still succeeds.
        if (auto top = topLevels_.find(window); top != topLevels_.end()) snapshot.topLevels[window] = top->second;
    }
    return snapshot;
}

bool SimulatedWindowStacking::placeBelow(std::uint32_t window, std::uint32_t sibling) {
    if (!move(window, sibling)) return false;
    restacks_.push_back(std::to_string(window) + " below " + std::to_string(sibling));
    changed();
    return true;
}

bool SimulatedWindowStacking::raiseToTop(std::uint32_t window) {
    if (!move(window, std::nullopt)) return false;
    restacks_.push_back(std::to_string(window) + " to top");
    changed();
    return true;
}

Subscription SimulatedWindowStacking::observeStacking(std::function<void()> observer) {
    int id = nextObserver_++;
    (*observers_)[id] = std::move(observer);
    // The weak pointer lets a subscription end after this object is gone, when there is no table
    // left to erase from.
    return Subscription([weak = std::weak_ptr(observers_), id] {
        if (auto observers = weak.lock()) observers->erase(id);
    });
}

void SimulatedWindowStacking::show(std::uint32_t window, bool application, std::vector<std::uint32_t> holds) {
    if (find(window) != levels_.end()) return;
    levels_.push_back(Level{window, application});
    // A top-level window maps to itself, so snapshot() resolves it like a held one. Showing 10
    // with 3 inside stores 10 to 10 and 3 to 10, and hiding 10 removes both.
    topLevels_[window] = window;
    for (std::uint32_t held : holds) topLevels_[held] = window;
    changed();
}

void SimulatedWindowStacking::hide(std::uint32_t window) {
    auto found = find(window);
    if (found == levels_.end()) return;
    levels_.erase(found);
    std::erase_if(topLevels_, [window](const auto& entry) { return entry.second == window; });
    changed();
}

void SimulatedWindowStacking::raise(std::uint32_t window, std::optional<std::uint32_t> below) {
    if (move(window, below)) changed();
}

std::vector<std::uint32_t> SimulatedWindowStacking::order() const {
    std::vector<std::uint32_t> order;
    for (const Level& level : levels_) order.push_back(level.window);
    return order;
}

void SimulatedWindowStacking::changed() {
    // A copy: an observer may end its own subscription or another's.
    auto observers = *observers_;
    for (auto& [id, observer] : observers) {
        // The copy still holds observers that ended during this round, so each is checked against
        // the live table. One added meanwhile is first called at the next change.
        if (observers_->contains(id)) observer();
    }
}

std::vector<WindowStacking::Level>::iterator SimulatedWindowStacking::find(std::uint32_t window) {
    return std::find_if(levels_.begin(), levels_.end(),
                        [window](const Level& level) { return level.window == window; });
}

bool SimulatedWindowStacking::move(std::uint32_t window, std::optional<std::uint32_t> below) {
    auto found = find(window);
    // All checks come before the erase, so a refused move loses nothing.
    if (found == levels_.end() || (below && (*below == window || find(*below) == levels_.end()))) return false;
    Level level = *found;
    levels_.erase(found);
    // The erase invalidates iterators, so the sibling is looked up again. In the order 1, 2, 3,
    // moving 3 below 1 leaves 1, 2 and then inserts before 1, giving 3, 1, 2.
    levels_.insert(below ? find(*below) : levels_.end(), level);
    return true;
}

} // namespace platform::sim

} // namespace corvane
