#pragma once

#include "ZadizezIved/Result.h"
#include "ZadizezIved/Touch.h"
#include "platform/host/evdev/LibinputQuirks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// A recording of touchpads' kernel events played as the host reads touchpads: each recorded
// device is described and refused or read as the host would (the same diagnostic line for a
// device it does not read or reads with limits), with what the given libinput quirks say of it
// (none for a computer's DMI: the recording's computer is not this one), and its events become
// contact frames through the same converter.
class TouchpadRecording {
public:
    enum class Kind {
        eventText,      // the project's kernel-event text (EventRecording)
        libinputRecord, // a `libinput record` file (LibinputRecording)
        evemuRecord,    // an evemu-record file (EvemuRecording)
    };
    // What the text holds, told by its first line that is neither blank nor a "#" comment (or an
    // evemu header, "# EVEMU 1.2"): none when it is no touchpad recording (corvane-replay's own
    // JSON lines begin with "{").
    static std::optional<Kind> kindOf(std::string_view text);

    struct Frame {
        double time = 0;
        // The first built-in touchpad is device 1, every other touchpad 2, 3, … in the order the
        // recording lists them.
        std::int32_t device = 1;
        std::vector<Touch> touches;

        friend bool operator==(const Frame&, const Frame&) = default;
    };
    struct Played {
        // One line for each recorded device that is not read or is read with limits, as the host
        // says it.
        std::vector<std::string> diagnostics;
        // How many touchpads were read.
        int touchpads = 0;
        // Every touchpad's frames in time order; times count from the recording's first event.
        std::vector<Frame> frames;
    };
    // A touchpad's events that end inside a report (a capture stopped by Ctrl+C, with no
    // SYN_REPORT after its last events) end with that report closed at the last event's time and,
    // when fingers are down then, a frame without contacts at the same time: the gesture they
    // were making ends as if they lifted.
    //
    // Fails when the text does not read (naming the line).
    static Result<Played> play(std::string_view text, Kind kind, const LibinputQuirks* quirks = nullptr);
};

} // namespace platform::host

} // namespace corvane
