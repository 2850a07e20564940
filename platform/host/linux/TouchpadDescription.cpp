/*
 * Tells from an evdev device description whether the device is a touchpad, and works out its axis
 * ranges, contact slots and finger count. The bus functions sort and name the kernel's bus
 * numbers. All of it works on the values passed in and keeps no state between calls.
 */
#include "platform/host/linux/TouchpadDescription.h"

#include <linux/input.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

bool hasAxis(const DeviceDescription& device, std::uint16_t code) { return device.absoluteAxes.contains(code); }

} // namespace

bool isTouchpad(const DeviceDescription& device) {
    // A touchscreen can report the same axes but carries the direct property, which rules it out
    // here. Requiring the slot axis leaves out devices that send contacts without slots.
    return device.pointerProperty && !device.directProperty && hasAxis(device, ABS_MT_SLOT) &&
           hasAxis(device, ABS_MT_POSITION_X) && hasAxis(device, ABS_MT_POSITION_Y);
}

TouchpadGeometry touchpadGeometry(const DeviceDescription& device) {
    TouchpadGeometry geometry;
    auto axis = [&](std::uint16_t code) -> std::optional<AxisRange> {
        auto found = device.absoluteAxes.find(code);
        if (found == device.absoluteAxes.end()) return std::nullopt;
        return found->second;
    };
    geometry.x = axis(ABS_MT_POSITION_X).value_or(AxisRange{});
    geometry.y = axis(ABS_MT_POSITION_Y).value_or(AxisRange{});
    geometry.touchMajor = axis(ABS_MT_TOUCH_MAJOR);
    // Slots count from 0, so a maximum of 4 means 5 slots; a maximum of -1 still gives 1.
    if (auto slots = axis(ABS_MT_SLOT)) geometry.slotCount = std::max(1, slots->maximum + 1);
    constexpr std::array<std::pair<std::uint16_t, int>, 5> tools{{{BTN_TOOL_FINGER, 1},
                                                                  {BTN_TOOL_DOUBLETAP, 2},
                                                                  {BTN_TOOL_TRIPLETAP, 3},
                                                                  {BTN_TOOL_QUADTAP, 4},
                                                                  {BTN_TOOL_QUINTTAP, 5}}};
    // The highest supported tool wins: FINGER, DOUBLETAP and TRIPLETAP together give 3.
    for (auto [code, fingers] : tools) {
        if (device.keys.contains(code)) geometry.toolFingerCount = std::max(geometry.toolFingerCount, fingers);
    }
    return geometry;
}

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
        std::array<char, 8> text{};
        // Two digits are the minimum, so 1 gives "0x01"; the widest value, 0xffff, takes 7 of the
        // 8 bytes with its terminator.
        std::snprintf(text.data(), text.size(), "0x%02x", static_cast<unsigned>(bus));
        return text.data();
    }
    }
}

} // namespace platform::host

} // namespace corvane
