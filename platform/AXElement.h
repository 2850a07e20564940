#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

namespace platform {

// Result codes of the Accessibility interface (the platform's documented values).
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

// An Accessibility element: a cheap value handle compared by identity. Two handles are equal
// exactly when they name the same element. The default handle names no element.
class AXElement {
public:
    constexpr AXElement() = default;
    constexpr explicit AXElement(std::uint64_t identity) : identity_(identity) {}

    constexpr std::uint64_t identity() const { return identity_; }
    constexpr explicit operator bool() const { return identity_ != 0; }
    friend constexpr bool operator==(AXElement, AXElement) = default;

private:
    std::uint64_t identity_ = 0;
};

// The outcome of an Accessibility call that yields a value: the error code, and the value
// when the call produced one (a call may succeed without a value).
template <typename T>
struct AXResult {
    AXError error = AXError::success;
    std::optional<T> value;

    bool ok() const { return error == AXError::success; }
};

} // namespace platform

} // namespace corvane

template <>
struct std::hash<corvane::platform::AXElement> {
    std::size_t operator()(corvane::platform::AXElement element) const noexcept {
        return std::hash<std::uint64_t>()(element.identity());
    }
};
