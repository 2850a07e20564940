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

// Two thresholds with room between them, so that a value wavering at one does not flicker: a
// contact begins at `down` or more and ends below `up`.
struct TouchThresholds {
    std::int32_t down = 0;
    std::int32_t up = 0;

    friend bool operator==(const TouchThresholds&, const TouchThresholds&) = default;
};

// What the system's libinput quirks files say of one touchpad, in the device's own units; each
// is none where no quirk gives it, and the general rule applies.
struct TouchpadQuirks {
    std::optional<TouchThresholds> touchSize; // AttrTouchSizeRange, touch-major units
    std::optional<TouchThresholds> pressure;  // AttrPressureRange, pressure units
    std::optional<std::int32_t> palmSize;     // AttrPalmSizeThreshold: a longer touch major is a palm
    std::optional<std::int32_t> palmPressure; // AttrPalmPressureThreshold: more pressure is a palm

    bool empty() const { return !touchSize && !pressure && !palmSize && !palmPressure; }
    friend bool operator==(const TouchpadQuirks&, const TouchpadQuirks&) = default;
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
    bool semiMtProperty = false;                     // INPUT_PROP_SEMI_MT: slots hold the box around the fingers
    std::map<std::uint16_t, AxisRange> absoluteAxes; // by ABS_ code
    std::set<std::uint16_t> keys;                    // KEY_ and BTN_ codes
    // Not the device's word but the system's, from the quirks files that match it.
    TouchpadQuirks quirks{};
    // Letter keys and a space bar: a keyboard one types on (KEY_A … KEY_Z, KEY_SPACE).
    bool typingKeys = false;

    friend bool operator==(const DeviceDescription&, const DeviceDescription&) = default;
};

// Notes one of the device's INPUT_PROP_ properties; those the program does not use are passed over.
void addProperty(DeviceDescription& device, unsigned property);

// The geometry the contact conversion needs.
struct TouchpadGeometry {
    AxisRange x;                         // ABS_MT_POSITION_X
    AxisRange y;                         // ABS_MT_POSITION_Y
    std::optional<AxisRange> touchMajor; // ABS_MT_TOUCH_MAJOR, when reported
    int slotCount = 1;                   // ABS_MT_SLOT's maximum + 1
    // The most fingers the device can count (BTN_TOOL_FINGER … BTN_TOOL_QUINTTAP), which may be
    // more than it has slots for.
    int toolFingerCount = 1;
    // The two slots in use hold the corners of the box around the fingers, not fingers.
    bool semiMt = false;
    bool distance = false; // ABS_MT_DISTANCE: contacts above the surface are reported too
    bool pressure = false; // ABS_MT_PRESSURE
    bool touchKey = false; // BTN_TOUCH: down while anything touches
    TouchpadQuirks quirks{};

    friend bool operator==(const TouchpadGeometry&, const TouchpadGeometry&) = default;
};

// More contact slots than any touchpad has (the largest have 16). A device is free to claim
// anything, and each slot costs memory and time on every report.
inline constexpr int maximumSlots = 32;

// A touchpad as libinput takes one: absolute positions (ABS_X/ABS_Y or ABS_MT_POSITION_X/Y), the
// finger tool (BTN_TOOL_FINGER) and touch (BTN_TOUCH) keys, neither a touch screen
// (INPUT_PROP_DIRECT) nor a tablet (a pen or other tablet tool). Older pads lack
// INPUT_PROP_POINTER; a device with it that reports contacts in slots is a touchpad too, keys or
// not. Whether it can be read is whyNotRead's question.
bool isTouchpadDevice(const DeviceDescription& device);
// A touchpad that reports the positions of several contacts in slots (the kernel's multitouch
// protocol, type B): what this program reads.
bool isTouchpad(const DeviceDescription& device);
// Why the device is not read as a touchpad, as words that follow "it": "has no multitouch",
// "is a touch screen or tablet", "claims 2147483648 contact slots, more than any touchpad has",
// "has an empty x axis (from 7 to 7)"; none for a touchpad that is read. A device says what it
// likes about itself, so a touchpad whose description cannot be right is not read either.
std::optional<std::string> whyNotRead(const DeviceDescription& device);
// What a touchpad that is read cannot give, as one diagnostic line said once for the device
// (a semi-MT pad's fingers are only a box: no pinches or rotations); none when it gives all.
std::optional<std::string> readingLimitLine(const DeviceDescription& device);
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
