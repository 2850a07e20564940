/*
 * Keeps the names in one sorted vector that copies share, found by binary search. An insertion
 * turns duplicates away first, so they never cost a clone, then makes the list its own. Last, it
 * marks the gesture's dense number for the bit test.
 */
#include "ZadizezIved/GestureNameSet.h"

#include <algorithm>

namespace corvane {

GestureNameSet::GestureNameSet(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) insert(name);
}

const std::vector<std::string>& GestureNameSet::list() const {
    static const std::vector<std::string> none;
    return names_ ? *names_ : none;
}

bool GestureNameSet::contains(std::string_view name) const {
    const auto& names = list();
    auto found = std::lower_bound(names.begin(), names.end(), name,
                                  [](const std::string& each, std::string_view key) { return each < key; });
    return found != names.end() && *found == name;
}

void GestureNameSet::insert(std::string_view name) {
    if (contains(name)) return;
    if (!names_) {
        names_ = std::make_shared<std::vector<std::string>>();
    } else if (names_.use_count() > 1) {
        // A shared list is cloned first, so the other copies keep theirs; a position found before
        // this would point into the old list.
        names_ = std::make_shared<std::vector<std::string>>(*names_);
    }
    auto at = std::lower_bound(names_->begin(), names_->end(), name,
                               [](const std::string& each, std::string_view key) { return each < key; });
    names_->insert(at, std::string(name));
    // Only the canonical spelling sets the bit; another text that parses to a gesture stays
    // findable by text alone.
    if (auto gesture = Gesture::fromName(name); gesture && gesture->fixedName() == name) {
        if (auto number = gesture->denseNumber()) dense_.set(*number);
    }
}

GestureNameSet::const_iterator GestureNameSet::begin() const { return list().begin(); }
GestureNameSet::const_iterator GestureNameSet::end() const { return list().end(); }

bool operator==(const GestureNameSet& a, const GestureNameSet& b) {
    return a.names_ == b.names_ || a.list() == b.list();
}

} // namespace corvane
