#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// One absolute axis of an event device: its range and resolution (units per millimetre; 0 when
// the device does not say).
struct AxisRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t resolution = 0;

    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// What an event device says about itself: enough to tell a touchpad and to read its contacts.
struct DeviceDescription {
    std::string node; // "/dev/input/event5"
    // Tells one device at the node from another that had it before: the node file's inode
    // number, which changes when the system makes the node again (a driver reload, a resume).
    std::uint64_t nodeIdentity = 0;
    std::string name;
    std::uint16_t bus = 0; // BUS_USB, BUS_I2C, …
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool pointerProperty = false;                    // INPUT_PROP_POINTER: moves a pointer, not a screen touch
    bool directProperty = false;                     // INPUT_PROP_DIRECT: a touch screen or tablet
    std::map<std::uint16_t, AxisRange> absoluteAxes; // by ABS_ code
    std::set<std::uint16_t> keys;                    // KEY_ and BTN_ codes
    // Letter keys and a space bar: a keyboard one types on (KEY_A … KEY_Z, KEY_SPACE).
    bool typingKeys = false;

    friend bool operator==(const DeviceDescription&, const DeviceDescription&) = default;
};

// The geometry the contact conversion needs.
struct TouchpadGeometry {
    AxisRange x;                         // ABS_MT_POSITION_X
    AxisRange y;                         // ABS_MT_POSITION_Y
    std::optional<AxisRange> touchMajor; // ABS_MT_TOUCH_MAJOR, when reported
    int slotCount = 1;                   // ABS_MT_SLOT's maximum + 1
    // The most fingers the device can count (BTN_TOOL_FINGER … BTN_TOOL_QUINTTAP), which may be
    // more than it has slots for.
    int toolFingerCount = 1;

    friend bool operator==(const TouchpadGeometry&, const TouchpadGeometry&) = default;
};

// More contact slots than any touchpad has (the largest have 16). A device is free to claim
// anything, and each slot costs memory and time on every report.
inline constexpr int maximumSlots = 32;

// A touchpad: an event device with the pointer property (not a touch screen) that reports the
// positions of several contacts in slots (the kernel's multitouch protocol, type B).
bool isTouchpad(const DeviceDescription& device);
// Why the device is not read as a touchpad, as words that follow "it": "has no multitouch",
// "is a touch screen or tablet", "claims 2147483648 contact slots, more than any touchpad has",
// "has an empty x axis (from 7 to 7)"; none for a touchpad that is read. A device says what it
// likes about itself, so a touchpad whose description cannot be right is not read either.
std::optional<std::string> whyNotRead(const DeviceDescription& device);
// The diagnostic line for a device that is not read:
// "multitouch: “Name” (USB, /dev/input/event9) is not read: it has no multitouch".
std::string notReadLine(const DeviceDescription& device, std::string_view why);
// Its geometry, within bounds whatever the description says: at least 1 and at most
// maximumSlots slots, resolutions that are not positive read as unknown (0), and a touch-major
// axis whose range is empty is left out. Meaningful only for a touchpad.
TouchpadGeometry touchpadGeometry(const DeviceDescription& device);
// How diagnostics name the device: its name in quotes (control characters replaced, at most 80
// characters), its bus and node: “Example Touchpad” (I2C, /dev/input/event5).
std::string deviceLabel(const DeviceDescription& device);

// A trackpad on a bus inside the computer (I2C, PS/2, SMBus/RMI, SPI) is the built-in one; USB,
// Bluetooth and anything else is external.
bool isBuiltInBus(std::uint16_t bus);
// The bus's usual name: "USB", "Bluetooth", "I2C", "PS/2", "RMI", "SPI", or "0x1f".
std::string busName(std::uint16_t bus);

} // namespace platform::host

} // namespace corvane
