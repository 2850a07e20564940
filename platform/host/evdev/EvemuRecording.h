#pragma once

#include "ZadizezIved/Result.h"
#include "platform/host/evdev/EventRecording.h"

#include <string_view>

namespace corvane {

namespace platform::host {

// A file that evemu-record writes (what users most often attach to a touchpad bug report), read
// as the device it describes and the events it sent. One item a line; "#" starts a comment (the
// "# EVEMU 1.2" header, and the names evemu writes after each event); blank lines are skipped:
//
//   N: Example Touchpad                   the name
//   I: 0018 04f3 3195 0100                bus, vendor, product, version (hexadecimal)
//   P: 05 00 00 00 00 00 00 00            the property bits, 8 a byte (hexadecimal; more P: lines go on)
//   B: 01 00 00 00 00 00 00 00 00         an event type, then the bits of its codes (likewise)
//   A: 35 0 3209 0 0 31                   an axis (hexadecimal), minimum, maximum, fuzz, flat
//                                         and resolution (decimal; older files leave it out)
//   E: 0.012000 0003 0035 1425            seconds.microseconds, type, code (hexadecimal), value
//
// L: and S: lines (LEDs and switches) are passed over. The description goes through the
// project's own event text (EventRecording), so both read a device alike.
struct EvemuRecording {
    // Fails on the first line that does not read, naming it ("line 12: an event is
    // E: SECONDS.MICROSECONDS TYPE CODE VALUE"), and for a file that describes no device.
    static Result<EventRecording> parse(std::string_view text);
};

} // namespace platform::host

} // namespace corvane
