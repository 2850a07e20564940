#pragma once

#include "platform/HIDEvent.h"
#include "platform/InputEvent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

namespace platform {

// The private HID event functions that let a Quartz event carry a HID event (the synthetic
// Dock swipes). They are looked up at run time, all or nothing: EventServices::hidEventBridge()
// has none when a library or any of the functions is missing.
class HIDEventBridge {
public:
    // Where the functions live, in lookup order. Both libraries are opened with lazy binding
    // and never closed.
    static constexpr std::string_view hidLibraryPath = "/System/Library/Frameworks/IOKit.framework/IOKit";
    static constexpr std::string_view skyLightLibraryPath =
        "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
    static constexpr std::array<std::string_view, 5> hidFunctions = {"IOHIDEventCreate", "IOHIDEventSetIntegerValue",
                                                                     "IOHIDEventSetFloatValue",
                                                                     "IOHIDEventGetFloatValue",
                                                                     "IOHIDEventAppendEvent"};
    static constexpr std::array<std::string_view, 2> skyLightFunctions = {"SLEventSetIOHIDEvent",
                                                                          "SLEventCopyIOHIDEvent"};

    virtual ~HIDEventBridge() = default;

    // A new HID event with the default allocator; none when the system cannot make it.
    virtual std::optional<HIDEvent> create(std::uint32_t type, std::uint64_t timestamp, std::uint32_t options) = 0;
    // Attaches the HID event to the Quartz event (replacing one attached before).
    virtual void setHIDEvent(GestureEvent& event, const HIDEvent& hidEvent) = 0;
    // A copy of the HID event the Quartz event carries; none when it carries none.
    virtual std::optional<HIDEvent> copyHIDEvent(const GestureEvent& event) = 0;
};

} // namespace platform

} // namespace corvane
