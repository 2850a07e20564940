#pragma once

#include "ZadizezIved/Touch.h"
#include "platform/host/evdev/KernelEvent.h"
#include "platform/host/evdev/TouchpadDescription.h"

#include <cstdint>
#include <vector>

namespace corvane {

namespace platform::host {

// Turns one touchpad's kernel events into contact frames, one frame per report (SYN_REPORT),
// following the kernel's multitouch protocol (type B): the device names a slot (ABS_MT_SLOT) and
// then sends only what changed in it; a tracking id of 0 or more starts a contact in the slot,
// -1 ends it, and a slot keeps its last values for the next contact that reuses it.
//
// The events come as libevdev hands them over: after a report the kernel dropped (SYN_DROPPED),
// the events that bring every slot up to the device's present state follow, closed by a report,
// so the frame of that report is right again.
//
// A frame lists the slots that hold a contact, in slot order:
//  - x and y are the position across the touchpad's range, 0…1, with y = 0 at the near edge
//    (the kernel's y grows towards the user, so it is turned over);
//  - size comes from the contact's major axis: its length in millimetres (the axis value divided
//    by the touch-major resolution, else the mean of the position resolutions, else the
//    resolution a 100 mm wide touchpad would have) divided by 10 mm, the major axis of a
//    fingertip resting on a touchpad. A fingertip reads about 1, a thumb laid flat up to about
//    2, the side of a palm 3 or more (the recognizer takes more than 2.2 for a palm). Without a
//    touch-major axis every contact reads 1; a contact the device itself calls a palm
//    (MT_TOOL_PALM) reads at least 3.
//  - the timestamp is the time of the report, never earlier than the frame before. A clock that
//    jumps back more than maximumClockStepBack (only a recording's can: the host reads the
//    monotonic clock) starts a new time base: the frames go on from the last frame's time, as
//    the report's time moves on from where it jumped to. A smaller step back keeps the time.
// A touchpad with fewer slots than fingers it can count (BTN_TOOL_TRIPLETAP on two slots) adds
// the fingers it has no slot for at the middle of the others, so that finger counts hold.
// Reports without contacts after a frame without contacts make no frame.
class ContactFrameAssembler {
public:
    static constexpr double fingertipMajorMillimetres = 10;
    static constexpr double assumedWidthMillimetres = 100;
    static constexpr float palmToolSize = 3;
    static constexpr double maximumClockStepBack = 1;

    explicit ContactFrameAssembler(const TouchpadGeometry& geometry);

    // Takes the next event. True when it closed a report that makes a frame; touches() and
    // timestamp() then hold that frame until the next call.
    bool feed(const KernelEvent& event);

    const std::vector<Touch>& touches() const { return touches_; }
    double timestamp() const { return timestamp_; }
    // How often the kernel dropped reports so far.
    std::uint64_t droppedReports() const { return dropped_; }

    // The size a contact of this touch-major value reads (see above).
    float contactSize(std::int32_t touchMajor) const;

private:
    struct Slot {
        std::int32_t trackingId = -1;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t major = 0;
        std::int32_t tool = 0; // MT_TOOL_FINGER
    };

    void setSlotValue(std::uint16_t code, std::int32_t value);
    void setTool(std::uint16_t code, bool down);
    bool closeReport(double time);

    TouchpadGeometry geometry_;
    double millimetresPerMajorUnit_ = 0;
    std::vector<Slot> slots_;
    int currentSlot_ = 0;
    unsigned toolsDown_ = 0; // bit n: the tool key for n + 1 fingers is down
    bool hadContacts_ = false;
    std::uint64_t dropped_ = 0;
    std::vector<Touch> touches_;
    double timestamp_ = 0;
    // Added to the reports' times since the clock last jumped back.
    double timeBase_ = 0;
};

} // namespace platform::host

} // namespace corvane
