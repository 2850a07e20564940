#pragma once

#include "FuzzCheck.h"
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/EventRecording.h"
#include "platform/host/evdev/TouchpadDescription.h"

#include <cmath>
#include <vector>

namespace corvane {

// What the kernel-event converter promises whatever a touchpad says about itself and sends:
// at most as many contacts as a touchpad has slots, each on the touchpad (0…1) with a finite size
// that is not negative, and frame times that are finite and never go back.
class TouchpadFrameChecks {
public:
    explicit TouchpadFrameChecks(const platform::host::DeviceDescription& device)
        : refused_(platform::host::whyNotRead(device).has_value()),
          assembler_(platform::host::touchpadGeometry(device)) {}

    // Whether the host would read the device at all. The converter is fed even when it would
    // not: its own bounds must hold too.
    bool refused() const { return refused_; }

    void feed(const platform::host::KernelEvent& event) {
        if (!assembler_.feed(event)) return;
        FUZZ_CHECK(assembler_.touches().size() <= static_cast<std::size_t>(platform::host::maximumSlots));
        for (const Touch& touch : assembler_.touches()) {
            FUZZ_CHECK(touch.x >= 0 && touch.x <= 1 && touch.y >= 0 && touch.y <= 1);
            FUZZ_CHECK(std::isfinite(touch.size) && touch.size >= 0);
        }
        FUZZ_CHECK(std::isfinite(assembler_.timestamp()) && assembler_.timestamp() >= previous_);
        previous_ = assembler_.timestamp();
    }

    // A recording's events: times that are not negative, and the converter's bounds.
    static void checkRecording(const platform::host::EventRecording& recording) {
        TouchpadFrameChecks checks(recording.device);
        for (const auto& event : recording.events) {
            FUZZ_CHECK(event.time >= 0);
            checks.feed(event);
        }
    }

private:
    bool refused_;
    platform::host::ContactFrameAssembler assembler_;
    double previous_ = 0;
};

} // namespace corvane
