#pragma once

#include "ZadizezIved/Result.h"
#include "platform/host/evdev/KernelEvent.h"
#include "platform/host/evdev/TouchpadDescription.h"

#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// An event device's description and a stretch of its events, written as text: how the tests and
// the benchmark keep touchpad sessions. One item a line; blank lines and "#" comments are
// skipped; codes are written by their kernel names:
//
//   name Example Touchpad
//   bus I2C                          (USB, Bluetooth, I2C, PS/2, RMI, SPI, or a number)
//   id 0x04f3 0x3195                 (vendor and product)
//   property INPUT_PROP_POINTER
//   axis ABS_MT_POSITION_X 0 3200 31 (minimum, maximum, resolution in units per mm)
//   key BTN_TOOL_TRIPLETAP
//   0.012000 EV_ABS ABS_MT_SLOT 1    (time in seconds, type, code, value)
//
// A value may also be written by name where the kernel names values (MT_TOOL_PALM).
struct EventRecording {
    DeviceDescription device;
    std::vector<KernelEvent> events;

    // Fails on the first line that does not read, naming it.
    static Result<EventRecording> parse(std::string_view text);
};

} // namespace platform::host

} // namespace corvane
