#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// A HID event as the system's private HID event functions build it: a type, a timestamp,
// options, integer and floating-point fields by field identifier, and child events. Made by
// HIDEventBridge::create(); setting and reading fields and appending children cannot fail.
struct HIDEvent {
    std::uint32_t type = 0;
    std::uint64_t timestamp = 0;
    std::uint32_t options = 0;
    std::map<std::uint32_t, std::int64_t> integerFields;
    std::map<std::uint32_t, double> floatFields;
    std::vector<HIDEvent> children;

    void setIntegerValue(std::uint32_t field, std::int64_t value) { integerFields.insert_or_assign(field, value); }
    void setFloatValue(std::uint32_t field, double value) { floatFields.insert_or_assign(field, value); }
    // An unset field reads 0, as the system answers for it.
    double floatValue(std::uint32_t field) const {
        auto found = floatFields.find(field);
        return found == floatFields.end() ? 0.0 : found->second;
    }
    std::int64_t integerValue(std::uint32_t field) const {
        auto found = integerFields.find(field);
        return found == integerFields.end() ? 0 : found->second;
    }
    // Attaches a child event (the system's options argument is always 0 here).
    void appendEvent(HIDEvent child) { children.push_back(std::move(child)); }

    friend bool operator==(const HIDEvent&, const HIDEvent&) = default;
};

} // namespace platform

} // namespace corvane
