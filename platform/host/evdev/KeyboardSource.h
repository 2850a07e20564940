#pragma once

#include "platform/host/evdev/EventStream.h"
#include "platform/host/evdev/TouchpadDescription.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// How this program's own virtual input device (uinput) names itself, so that the keys it posts
// through it are told from the user's by the device, never by the key.
inline constexpr std::string_view ownVirtualDeviceName = "Corvane virtual input";
inline constexpr std::uint16_t ownVirtualDeviceVendor = 0x4356; // "CV"
inline constexpr std::uint16_t ownVirtualDeviceProduct = 0x0001;

// Whether a device is this program's own virtual input device.
bool isOwnVirtualDevice(const DeviceDescription& device);

// A keyboard one types on (letter keys and a space bar), not this program's own device.
bool isUsersKeyboard(const DeviceDescription& device);

// Where the keyboards come from: the kernel's event devices, or what a test puts in their place.
// Main thread.
class KeyboardSource {
public:
    virtual ~KeyboardSource() = default;

    // The keyboards attached now, in a stable order.
    virtual std::vector<DeviceDescription> keyboards() = 0;
    // Opens one for reading; null when it cannot be read (gone, or not permitted).
    virtual std::unique_ptr<EventStream> open(const DeviceDescription& keyboard) = 0;
    // Whether the input devices can be read at all (no device refused this program); never asks.
    virtual bool readable() = 0;
    // A descriptor that becomes readable when input devices may have come, gone or changed
    // their permissions; -1 when the source cannot tell.
    virtual int changes() const = 0;
    // Reads what that descriptor says; true when the keyboards may have changed.
    virtual bool takeChanges() = 0;
};

} // namespace platform::host

} // namespace corvane
