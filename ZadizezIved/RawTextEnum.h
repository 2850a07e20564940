#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

// Base of the enumerations whose cases carry a fixed text (their raw value), used for everything
// that is stored or shown. `Cases` supplies an unscoped `enum Value` numbered 0..N-1 in
// declaration order and `static constexpr std::array<std::string_view, N> rawValues`; `Self` is
// the enumeration type deriving from this (it inherits the constructors).
//
// The cases are reachable through the type itself (`Gesture::Direction::left`), a value
// converts to `Value` so it works in `switch` and `==`, and the text helpers are members:
//
//     Gesture::Direction d = Gesture::Direction::up;
//     d.rawValue();                                  // "up"
//     Gesture::Direction::fromRawValue("down");      // exact, case-sensitive match
//     for (auto each : Gesture::Direction::allCases()) { ... }
template <typename Self, typename Cases>
class RawTextEnum : public Cases {
public:
    using Value = typename Cases::Value;
    static constexpr std::size_t count = Cases::rawValues.size();

    constexpr RawTextEnum(Value value) : value_(value) {}

    constexpr operator Value() const { return value_; }

    constexpr std::string_view rawValue() const { return Cases::rawValues[static_cast<std::size_t>(value_)]; }

    static constexpr std::optional<Self> fromRawValue(std::string_view text) {
        for (std::size_t i = 0; i < count; ++i) {
            if (Cases::rawValues[i] == text) return Self(static_cast<Value>(i));
        }
        return std::nullopt;
    }

    // Every case in declaration order.
    static constexpr std::array<Self, count> allCases() { return makeAll(std::make_index_sequence<count>{}); }

private:
    template <std::size_t... I>
    static constexpr std::array<Self, count> makeAll(std::index_sequence<I...>) {
        return {Self(static_cast<Value>(I))...};
    }

    Value value_;
};

} // namespace corvane
