#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "ZadizezIved/Gesture.h"

namespace corvane {

// A set of gesture names, compared by exact text: the recognizer's option sets and the
// assigned-action sets handed to it.
//
// Lookups never allocate: `contains(gesture)` tests one bit for a gesture with a dense number
// (the bits are set as canonical names are inserted) and otherwise looks its name up in a fixed
// buffer. Copies share one immutable sorted list of the names, so copying a set costs a
// reference-count update. Changing a copy never changes another copy.
class GestureNameSet {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    GestureNameSet() = default;
    GestureNameSet(std::initializer_list<std::string_view> names);
    // From any range of texts or string views.
    template <std::ranges::input_range Range>
    requires std::convertible_to<std::ranges::range_reference_t<const Range>, std::string_view>
    explicit GestureNameSet(const Range& names) {
        for (const auto& name : names) insert(std::string_view(name));
    }

    bool contains(std::string_view name) const;
    bool contains(const Gesture& gesture) const {
        if (auto number = gesture.denseNumber()) return dense_.test(*number);
        return !empty() && contains(gesture.fixedName().view());
    }

    void insert(std::string_view name);
    void insert(const Gesture& gesture) { insert(gesture.fixedName().view()); }

    bool empty() const { return !names_ || names_->empty(); }
    std::size_t size() const { return names_ ? names_->size() : 0; }
    // The names in ascending text order.
    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const GestureNameSet& a, const GestureNameSet& b);

private:
    const std::vector<std::string>& list() const;

    // Sorted, without duplicates; never changed while another copy shares it.
    std::shared_ptr<std::vector<std::string>> names_;
    // The dense numbers of the gestures whose canonical names are in the list.
    std::bitset<Gesture::denseCount> dense_;
};

} // namespace corvane
