/*
 * Decides from what an input device says about itself whether it can be read as a touchpad, and
 * condenses the description into a TouchpadGeometry. The tests go from broad to narrow:
 * isTouchpadDevice accepts touchpads that report a single contact, isTouchpad also wants slots and
 * multitouch positions, and whyNotRead checks the ranges too and words the first obstacle.
 * touchpadGeometry refuses nothing and puts bounded values in place of bad ones. The functions
 * share no state; each works from the description passed in.
 */
#include "platform/host/evdev/TouchpadDescription.h"

#include "ZadizezIved/Utf8.h"

#include <linux/input.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

bool hasAxis(const DeviceDescription& device, std::uint16_t code) { return device.absoluteAxes.contains(code); }

// Empty when the device lacks the axis, which is not the same as an axis whose limits are all
// zero. The range is a copy, so callers may correct it without changing the description.
std::optional<AxisRange> axis(const DeviceDescription& device, std::uint16_t code) {
    auto found = device.absoluteAxes.find(code);
    if (found == device.absoluteAxes.end()) return std::nullopt;
    return found->second;
}

// Slots claimed: ABS_MT_SLOT's maximum + 1, counted wide enough for any maximum.
std::int64_t claimedSlots(const AxisRange& slots) { return std::int64_t{slots.maximum} + 1; }

// A position axis's resolution counts when it makes the touchpad between 10 mm and 1 m wide;
// anything else reads as unknown.
AxisRange boundedPosition(AxisRange range) {
    // Taken as a double, since the difference of two extreme 32-bit limits would overflow.
    // Resolution is in units per millimetre: 0 to 3209 at 31 is about 104 mm and stays, while at 1
    // it would be 3209 mm, so the resolution becomes 0.
    const double span = static_cast<double>(range.maximum) - range.minimum;
    if (range.resolution <= 0 || span / range.resolution < 10 || span / range.resolution > 1000) range.resolution = 0;
    return range;
}

std::string range(const AxisRange& axis) {
    return "from " + std::to_string(axis.minimum) + " to " + std::to_string(axis.maximum);
}

// A device's name as a diagnostic line may show it: the device chose it, and a line break would
// forge a line of its own.
std::string printableName(std::string_view name) { return printableText(name, 80); }

// A pen, eraser, brush, pencil, airbrush, puck or lens: a tablet's tools, never a touchpad's.
bool hasTabletTool(const DeviceDescription& device) {
    for (std::uint16_t code : {BTN_TOOL_PEN, BTN_TOOL_RUBBER, BTN_TOOL_BRUSH, BTN_TOOL_PENCIL, BTN_TOOL_AIRBRUSH,
                               BTN_TOOL_MOUSE, BTN_TOOL_LENS, BTN_STYLUS}) {
        if (device.keys.contains(code)) return true;
    }
    return false;
}

} // namespace

// Flags are only set, not cleared, so the numbers may come one by one, repeated and in any order.
// Properties that nothing here uses are ignored.
void addProperty(DeviceDescription& device, unsigned property) {
    switch (property) {
    case INPUT_PROP_POINTER:
        device.pointerProperty = true;
        break;
    case INPUT_PROP_DIRECT:
        device.directProperty = true;
        break;
    case INPUT_PROP_SEMI_MT:
        device.semiMtProperty = true;
        break;
    default:
        break;
    }
}

// Touch screens and tablets can report the same axes and keys as a touchpad, so the direct
// property or a tablet tool rules a device out before anything else counts.
bool isTouchpadDevice(const DeviceDescription& device) {
    if (device.directProperty || hasTabletTool(device)) return false;
    const bool multitouch = hasAxis(device, ABS_MT_POSITION_X) && hasAxis(device, ABS_MT_POSITION_Y);
    const bool singleTouch = hasAxis(device, ABS_X) && hasAxis(device, ABS_Y);
    if ((multitouch || singleTouch) && device.keys.contains(BTN_TOOL_FINGER) && device.keys.contains(BTN_TOUCH))
        return true;
    // Reached when a key or a position pair is missing: the pointer property can stand in for the
    // keys, but only with multitouch positions and slots.
    return device.pointerProperty && multitouch && hasAxis(device, ABS_MT_SLOT);
}

// The axes are asked for again because isTouchpadDevice also passes a device with only ABS_X and
// ABS_Y, or one without slots. Ranges are not looked at, so whyNotRead may still object to a
// device that passes.
bool isTouchpad(const DeviceDescription& device) {
    return isTouchpadDevice(device) && hasAxis(device, ABS_MT_SLOT) && hasAxis(device, ABS_MT_POSITION_X) &&
           hasAxis(device, ABS_MT_POSITION_Y);
}

// Empty when nothing stands against reading the device. The order matters: later steps rely on the
// earlier ones having returned, both for the wording and for the axes they dereference.
std::optional<std::string> whyNotRead(const DeviceDescription& device) {
    if (device.directProperty) return "is a touch screen or tablet";
    if (hasTabletTool(device)) return "is a tablet (it has a pen or another tablet tool)";
    const bool multitouch = hasAxis(device, ABS_MT_POSITION_X) && hasAxis(device, ABS_MT_POSITION_Y);
    if (!multitouch && !(hasAxis(device, ABS_X) && hasAxis(device, ABS_Y))) return "has no multitouch";
    if (!isTouchpadDevice(device)) {
        if (!device.keys.contains(BTN_TOOL_FINGER)) return "is not a touchpad (it lacks BTN_TOOL_FINGER)";
        // Direct devices, tablets and missing positions are dealt with above, and the finger key
        // is there, so only BTN_TOUCH can be what isTouchpadDevice missed.
        return "is not a touchpad (it lacks BTN_TOUCH)";
    }
    if (!multitouch) return "has no multitouch (it reports a single contact)";
    if (!hasAxis(device, ABS_MT_SLOT)) return "has no multitouch slots (it speaks the older type-A protocol)";
    const AxisRange slots = *axis(device, ABS_MT_SLOT);
    if (slots.minimum > slots.maximum || slots.maximum < 0) return "has no contact slots (" + range(slots) + ")";
    // Compared in 64 bits: a maximum of 2147483647 claims 2147483648 slots, which a 32-bit int
    // could not hold.
    if (claimedSlots(slots) > maximumSlots) {
        return "claims " + std::to_string(claimedSlots(slots)) + " contact slots, more than any touchpad has";
    }
    for (auto [code, name] : {std::pair{ABS_MT_POSITION_X, "x"}, std::pair{ABS_MT_POSITION_Y, "y"}}) {
        const AxisRange position = *axis(device, code);
        if (position.minimum >= position.maximum)
            return std::string("has an empty ") + name + " axis (" + range(position) + ")";
    }
    return std::nullopt;
}

// A limit, not a refusal: whyNotRead does not look at this property, so such a device can pass
// there and still get this line.
std::optional<std::string> readingLimitLine(const DeviceDescription& device) {
    if (!device.semiMtProperty) return std::nullopt;
    return "multitouch: " + deviceLabel(device) +
           " gives only the box around its fingers (INPUT_PROP_SEMI_MT): taps, holds and swipes are read, "
           "pinches, spreads and rotations are not";
}

// `why` has to continue the words "it ", as the texts of whyNotRead do.
std::string notReadLine(const DeviceDescription& device, std::string_view why) {
    return "multitouch: " + deviceLabel(device) + " is not read: it " + std::string(why);
}

TouchpadGeometry touchpadGeometry(const DeviceDescription& device) {
    TouchpadGeometry geometry;
    geometry.x = boundedPosition(axis(device, ABS_MT_POSITION_X).value_or(AxisRange{}));
    geometry.y = boundedPosition(axis(device, ABS_MT_POSITION_Y).value_or(AxisRange{}));
    geometry.touchMajor = axis(device, ABS_MT_TOUCH_MAJOR);
    if (geometry.touchMajor) {
        // A contact size axis without any span measures nothing and is treated as absent. A
        // negative resolution costs only the unit, so the axis stays with its resolution unknown.
        if (geometry.touchMajor->minimum >= geometry.touchMajor->maximum) {
            geometry.touchMajor.reset();
        } else if (geometry.touchMajor->resolution < 0) {
            geometry.touchMajor->resolution = 0;
        }
    }
    if (auto slots = axis(device, ABS_MT_SLOT)) {
        // Clamped before the cast to int, so the count is at least 1 and at most maximumSlots: a
        // maximum of 4 gives 5, a maximum of -1 gives 1.
        geometry.slotCount = static_cast<int>(std::clamp<std::int64_t>(claimedSlots(*slots), 1, maximumSlots));
    }
    constexpr std::array<std::pair<std::uint16_t, int>, 5> tools{{{BTN_TOOL_FINGER, 1},
                                                                  {BTN_TOOL_DOUBLETAP, 2},
                                                                  {BTN_TOOL_TRIPLETAP, 3},
                                                                  {BTN_TOOL_QUADTAP, 4},
                                                                  {BTN_TOOL_QUINTTAP, 5}}};
    // The largest count wins whatever the order of the keys: a device with BTN_TOOL_FINGER and
    // BTN_TOOL_TRIPLETAP gets at least 3.
    for (auto [code, fingers] : tools) {
        if (device.keys.contains(code)) geometry.toolFingerCount = std::max(geometry.toolFingerCount, fingers);
    }
    geometry.semiMt = device.semiMtProperty;
    geometry.distance = hasAxis(device, ABS_MT_DISTANCE);
    geometry.pressure = hasAxis(device, ABS_MT_PRESSURE);
    geometry.touchKey = device.keys.contains(BTN_TOUCH);
    geometry.quirks = device.quirks;
    return geometry;
}

// Gives, for example, “Example Touchpad” (I2C, /dev/input/event5); without a node only the bus
// stands in the brackets. The node is made printable like the name.
std::string deviceLabel(const DeviceDescription& device) {
    std::string label = "\u201c" + printableName(device.name) + "\u201d (" + busName(device.bus);
    if (!device.node.empty()) label += ", " + printableName(device.node);
    return label + ")";
}

// Goes by the bus alone, so a touchpad wired inside a computer over USB counts as not built in.
bool isBuiltInBus(std::uint16_t bus) {
    switch (bus) {
    case BUS_I8042:
    case BUS_I2C:
    case BUS_RMI:
    case BUS_SPI:
    case BUS_HOST:
        return true;
    default:
        return false;
    }
}

std::string busName(std::uint16_t bus) {
    switch (bus) {
    case BUS_USB:
        return "USB";
    case BUS_BLUETOOTH:
        return "Bluetooth";
    case BUS_I2C:
        return "I2C";
    case BUS_I8042:
        return "PS/2";
    case BUS_RMI:
        return "RMI";
    case BUS_SPI:
        return "SPI";
    case BUS_HOST:
        return "host";
    case BUS_VIRTUAL:
        return "virtual";
    default: {
        // The widest 16-bit value, 0xffff, takes six characters and the terminator, so eight are
        // enough. Returning makes a std::string of it before the array goes away.
        std::array<char, 8> text{};
        std::snprintf(text.data(), text.size(), "0x%02x", static_cast<unsigned>(bus));
        return text.data();
    }
    }
}

} // namespace platform::host

} // namespace corvane
