#pragma once

#include "ZadizezIved/Result.h"
#include "platform/host/evdev/EventRecording.h"

#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// A file that `libinput record` writes (version 1 of its YAML format), read as the event
// devices it recorded: what each said about itself and the events it sent. Of the format only
// what describes a touchpad is read; the rest (the system, udev properties, HID descriptors,
// libinput's own events) is passed over:
//
//   version: 1
//   devices:
//   - node: /dev/input/event5
//     evdev:
//       name: "Example Touchpad"
//       id: [24, 1267, 12624, 256]            bus, vendor, product, version
//       codes:
//         1: [272, 325, 330, 333, 334]        the EV_KEY codes it sends
//       absinfo:
//         53: [0, 3209, 0, 0, 31]             minimum, maximum, fuzz, flat, resolution
//       properties: [0, 2]                    INPUT_PROP_ numbers
//     events:
//     - evdev:
//       - [  0,   7033,   3,  53,  1425]      seconds, microseconds, type, code, value
//
// The events keep their times, seconds since the recording began.
class LibinputRecording {
public:
    // Each device of the file in its order. Fails on the first thing that does not read, naming
    // its line ("line 12: an event is [seconds, microseconds, type, code, value]"), also for
    // YAML that does not parse.
    static Result<std::vector<EventRecording>> parse(std::string_view text);
};

} // namespace platform::host

} // namespace corvane
