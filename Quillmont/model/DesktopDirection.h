#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace corvane {

// Which neighbouring desktop (Space) an action switches to. Stored as its raw text.
class DesktopDirection {
public:
    enum Value : unsigned char { previous, next };

    constexpr DesktopDirection(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // "previous" or "next".
    std::string_view rawValue() const;
    // Exact, case-sensitive match of a raw value; anything else gives none.
    static std::optional<DesktopDirection> fromRawValue(std::string_view rawValue);

private:
    Value value_;
};

} // namespace corvane

template <>
struct std::hash<corvane::DesktopDirection> {
    std::size_t operator()(corvane::DesktopDirection direction) const noexcept {
        return std::hash<int>{}(static_cast<int>(static_cast<corvane::DesktopDirection::Value>(direction)));
    }
};
