// This binary counts every heap allocation (see CountingAllocations.h), so it holds only
// allocation tests.
#include "support/CountingAllocations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/evdev/ContactFrameAssembler.h"
#include "support/EvdevRecordings.h"

namespace corvane {

namespace {

// Every recording's events through its own assembler, twice over: the second pass must not
// touch the heap (the frames go to the reader's thread as they are made).
TEST(ContactFrameAllocationTest, FramesOfEveryKindOfPadDoNotAllocate) {
    const std::vector<std::string> names{"semi-mt-two-finger-tap.events",
                                         "semi-mt-two-finger-scroll.events",
                                         "i2c-hovering-three-fingers.events",
                                         "cypress-ps2-two-finger-tap.events",
                                         "usb-palm.events",
                                         "ps2-two-slot-three-finger-swipe.events"};
    std::size_t frames = 0;
    for (const std::string& name : names) {
        const auto recording = loadEvdevRecording(name);
        auto geometry = platform::host::touchpadGeometry(recording.device);
        // A pad with every quirk: the thresholds are looked at on every report.
        geometry.quirks.pressure = platform::host::TouchThresholds{10, 8};
        geometry.quirks.touchSize = platform::host::TouchThresholds{20, 10};
        geometry.quirks.palmSize = 900;
        geometry.quirks.palmPressure = 150;
        platform::host::ContactFrameAssembler assembler(geometry);
        for (const auto& event : recording.events) frames += assembler.feed(event) ? 1 : 0;
        const auto before = allocationCount();
        for (const auto& event : recording.events) frames += assembler.feed(event) ? 1 : 0;
        EXPECT_EQ(allocationCount() - before, 0u) << name;
    }
    EXPECT_GT(frames, 100u);
}

TEST(ContactFrameAllocationTest, CounterSeesAllocations) {
    const auto before = allocationCount();
    auto* allocated = new std::vector<int>(100);
    delete allocated;
    EXPECT_GE(allocationCount() - before, 2u);
}

} // namespace

} // namespace corvane
