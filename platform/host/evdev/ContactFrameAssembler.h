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
//
// Only what touches the surface is a contact. A slot's contact that hovers is left out: one at a
// distance above 0 (ABS_MT_DISTANCE), and on a touchpad without slot pressure every one while
// BTN_TOUCH is up (the pad senses the finger before it lands). Until the pad first sends
// BTN_TOUCH its state is unknown (some never send it), and contacts count. Where the system's
// libinput quirks give the touchpad a pressure range or a touch-size range, a contact begins at
// the range's `down` value and ends below its `up` value instead (pressure first, when the pad
// reports it).
//
// Palms by quirk: a touch major above the quirk's palm size threshold reads at least
// palmToolSize, and one at or below it at most ordinaryMaximumSize (under the recognizer's palm
// size), in place of the general size rule; a pressure above the palm pressure threshold reads
// at least palmToolSize.
//
// A semi-MT touchpad (INPUT_PROP_SEMI_MT) reports in its two slots the corners of the box around
// the fingers, which moves alike whether the fingers move together, apart or round each other.
// Its frames hold as many contacts as the finger keys count (BTN_TOOL_FINGER … QUINTTAP; the
// slots in use without them) in a fixed row, semiMtSpacing apart, centred on the box's centre:
// taps, holds and swipes come out with the right finger count, and as the contacts never move
// apart or turn, no pinch, spread or rotation can.
class ContactFrameAssembler {
public:
    static constexpr double fingertipMajorMillimetres = 10;
    static constexpr double assumedWidthMillimetres = 100;
    static constexpr float palmToolSize = 3;
    static constexpr double maximumClockStepBack = 1;
    static constexpr float ordinaryMaximumSize = 2;
    static constexpr float semiMtSpacing = 0.05f;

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
        std::int32_t distance = 0;
        std::int32_t pressure = 0;
        bool touching = false; // past the quirk's `down` threshold, and not yet below `up`
    };

    void setSlotValue(std::uint16_t code, std::int32_t value);
    void setKey(std::uint16_t code, bool down);
    bool closeReport(double time);
    // Whether the slot's contact touches the surface now (see above); keeps its threshold state.
    bool touches(Slot& slot);
    float slotSize(const Slot& slot) const;
    // The semi-MT frame of the contacts collected in touches_ (see above).
    void formSemiMtRow(int counted);

    TouchpadGeometry geometry_;
    double millimetresPerMajorUnit_ = 0;
    std::vector<Slot> slots_;
    int currentSlot_ = 0;
    unsigned toolsDown_ = 0; // bit n: the tool key for n + 1 fingers is down
    bool touchDown_ = false; // BTN_TOUCH
    bool touchKeySeen_ = false;
    bool hadContacts_ = false;
    std::uint64_t dropped_ = 0;
    std::vector<Touch> touches_;
    double timestamp_ = 0;
    // Added to the reports' times since the clock last jumped back.
    double timeBase_ = 0;
};

} // namespace platform::host

} // namespace corvane
