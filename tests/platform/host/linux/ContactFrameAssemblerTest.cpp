#include "platform/host/evdev/ContactFrameAssembler.h"

#include "ZadizezIved/Recognizer.h"
#include "support/EvdevRecordings.h"
#include "support/GesturePrinting.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::AxisRange;
using platform::host::ContactFrameAssembler;
using platform::host::KernelEvent;
using platform::host::TouchpadGeometry;

constexpr float near = 0.002f;

void expectTouch(const Touch& touch, float x, float y, float size) {
    EXPECT_NEAR(touch.x, x, near);
    EXPECT_NEAR(touch.y, y, near);
    EXPECT_NEAR(touch.size, size, 0.01f);
}

std::vector<std::size_t> counts(const std::vector<EvdevFrame>& frames) {
    std::vector<std::size_t> result;
    for (const auto& frame : frames) result.push_back(frame.touches.size());
    return result;
}

std::vector<std::string> gestures(const std::vector<EvdevFrame>& frames) {
    Recognizer recognizer;
    std::vector<std::string> names;
    for (const auto& frame : frames) {
        if (auto gesture = recognizer.feed(frame.touches, frame.time)) names.push_back(gesture->name());
    }
    return names;
}

} // namespace

TEST(ContactFrameAssembler, ThreeFingerSwipeOnAnI2CTouchpadMakesOneFramePerReport) {
    auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    auto frames = evdevFrames(recording);
    ASSERT_EQ(frames.size(), 31u);
    // One finger, then three over the next reports, two as the middle one lifts, none at the end.
    EXPECT_EQ(frames.front().touches.size(), 1u);
    EXPECT_EQ(frames[1].touches.size(), 3u);
    EXPECT_EQ(frames[29].touches.size(), 2u);
    EXPECT_TRUE(frames.back().touches.empty());
    // 1224 × 804 units: x across, y turned over so that 0 is the near edge.
    expectTouch(frames[0].touches[0], 700.0f / 1224, 1 - 420.0f / 804, 1);
    expectTouch(frames[1].touches[2], 918.0f / 1224, 1 - 436.0f / 804, 1);
    // The report's time, 7 ms apart.
    EXPECT_DOUBLE_EQ(frames[0].time, 100.0);
    EXPECT_NEAR(frames[1].time - frames[0].time, 0.007, 1e-9);
    // The lifted middle finger leaves slots 0 and 2, in slot order.
    EXPECT_NEAR(frames[29].touches[0].y, frames[28].touches[0].y, near);
    EXPECT_NEAR(frames[29].touches[1].y, frames[28].touches[2].y, near);
    EXPECT_EQ(gestures(frames), std::vector<std::string>{"3-swipe-left"});
}

TEST(ContactFrameAssembler, SlotsReusedKeepWhatTheDeviceDoesNotResend) {
    auto frames = evdevFrames(loadEvdevRecording("usb-slot-reuse.events"));
    // The report without contacts after one without contacts makes no frame.
    ASSERT_EQ(counts(frames), (std::vector<std::size_t>{2, 2, 2, 1, 2, 0}));
    // X from -4000 to 4000, y from -2400 to 2400 (turned over).
    expectTouch(frames[0].touches[0], 3000.0f / 8000, 0.5f, 1.0f);
    // Slot 0's new contact sent only its y: x stays where the old contact was.
    expectTouch(frames[2].touches[0], 3020.0f / 8000, 1 - 1200.0f / 4800, 455.0f / 45 / 10);
    // Slot 1 ended mid-frame: only slot 0 is left, moving on.
    expectTouch(frames[3].touches[0], 3100.0f / 8000, 1 - 1200.0f / 4800, 455.0f / 45 / 10);
    expectTouch(frames[4].touches[1], 6000.0f / 8000, 1 - 2800.0f / 4800, 430.0f / 45 / 10);
}

TEST(ContactFrameAssembler, PalmsReadAbovePalmSize) {
    auto frames = evdevFrames(loadEvdevRecording("usb-palm.events"));
    ASSERT_EQ(counts(frames), (std::vector<std::size_t>{1, 2, 1, 2, 0}));
    const float palmSize = Recognizer::Options{}.palmSize;
    // 450 units at 45 units/mm (the mean of 50 across and 40 down) is 10 mm: a fingertip.
    EXPECT_NEAR(frames[0].touches[0].size, 1.0f, 0.01f);
    EXPECT_GT(frames[1].touches[1].size, palmSize);
    EXPECT_NEAR(frames[1].touches[1].size, 1600.0f / 45 / 10, 0.01f);
    // A small contact the device calls a palm reads as one.
    EXPECT_GT(frames[3].touches[1].size, palmSize);
    EXPECT_TRUE(gestures(frames).empty());
}

TEST(ContactFrameAssembler, ADroppedReportIsRightAgainAfterTheResynchronisation) {
    auto recording = loadEvdevRecording("i2c-dropped-report.events");
    platform::host::ContactFrameAssembler assembler(platform::host::touchpadGeometry(recording.device));
    std::vector<EvdevFrame> frames;
    for (const auto& event : recording.events) {
        if (assembler.feed(event)) frames.push_back({assembler.touches(), assembler.timestamp()});
    }
    EXPECT_EQ(assembler.droppedReports(), 1u);
    ASSERT_EQ(counts(frames), (std::vector<std::size_t>{2, 2, 1, 2, 2, 0}));
    // The half report before the drop never makes a frame of its own; the first report of the
    // resynchronisation ends slot 0, the second brings slot 1 and the new slot 2 up to date.
    expectTouch(frames[2].touches[0], 610.0f / 1224, 1 - 310.0f / 804, 1);
    expectTouch(frames[3].touches[0], 660.0f / 1224, 1 - 340.0f / 804, 1);
    expectTouch(frames[3].touches[1], 900.0f / 1224, 1 - 500.0f / 804, 1);
    expectTouch(frames[4].touches[1], 905.0f / 1224, 1 - 505.0f / 804, 1);
}

TEST(ContactFrameAssembler, FingersWithoutASlotAreAddedBetweenTheOthers) {
    auto recording = loadEvdevRecording("ps2-two-slot-three-finger-swipe.events");
    auto frames = evdevFrames(recording);
    ASSERT_EQ(frames.size(), 16u);
    ASSERT_EQ(frames[0].touches.size(), 3u);
    // 1472…5472 across, 1408…4448 down.
    expectTouch(frames[0].touches[0], (3000.0f - 1472) / 4000, 1 - (2800.0f - 1408) / 3040, 1);
    expectTouch(frames[0].touches[2], (3200.0f - 1472) / 4000, 1 - (2750.0f - 1408) / 3040, 1);
    EXPECT_EQ(gestures(frames), std::vector<std::string>{"3-swipe-left"});
}

TEST(ContactFrameAssembler, ContactSizeFollowsTheResolutionItIsGiven) {
    struct Case {
        const char* what;
        AxisRange x, y;
        std::optional<AxisRange> major;
        std::int32_t value;
        float size;
    };
    const Case cases[] = {
        {"own touch-major resolution", {0, 1000, 10}, {0, 800, 10}, AxisRange{0, 255, 4}, 40, 1.0f},
        {"mean of the position resolutions", {0, 4000, 30}, {0, 3000, 50}, AxisRange{0, 4000, 0}, 1200, 3.0f},
        {"one position resolution", {0, 4000, 20}, {0, 3000, 0}, AxisRange{0, 4000, 0}, 300, 1.5f},
        {"none: a 100 mm wide touchpad", {0, 2000, 0}, {0, 1200, 0}, AxisRange{0, 2000, 0}, 200, 1.0f},
        {"no touch-major axis", {0, 2000, 20}, {0, 1200, 20}, std::nullopt, 900, 1.0f},
    };
    for (const Case& c : cases) {
        TouchpadGeometry geometry{c.x, c.y, c.major, 2, 2};
        EXPECT_NEAR(ContactFrameAssembler(geometry).contactSize(c.value), c.size, 1e-4) << c.what;
    }
}

TEST(ContactFrameAssembler, EventsForSlotsTheDeviceLacksAndTimeGoingBackAreIgnored) {
    TouchpadGeometry geometry{{0, 100, 1}, {0, 100, 1}, std::nullopt, 2, 2};
    ContactFrameAssembler assembler(geometry);
    const std::vector<KernelEvent> events{
        {1.0, EV_ABS, ABS_MT_TRACKING_ID, 1}, {1.0, EV_ABS, ABS_MT_POSITION_X, 25}, {1.0, EV_ABS, ABS_MT_SLOT, 7},
        {1.0, EV_ABS, ABS_MT_TRACKING_ID, 2}, {1.0, EV_ABS, ABS_MT_POSITION_X, 90}, {1.0, EV_SYN, SYN_REPORT, 0},
    };
    std::size_t frames = 0;
    for (const auto& event : events) frames += assembler.feed(event) ? 1 : 0;
    ASSERT_EQ(frames, 1u);
    ASSERT_EQ(assembler.touches().size(), 1u);
    EXPECT_FLOAT_EQ(assembler.touches()[0].x, 0.25f);
    EXPECT_FLOAT_EQ(assembler.touches()[0].y, 1.0f);
    // A report stamped earlier than the frame before keeps the frame's clock from going back.
    EXPECT_TRUE(assembler.feed({0.5, EV_SYN, SYN_REPORT, 0}));
    EXPECT_DOUBLE_EQ(assembler.timestamp(), 1.0);
}

TEST(ContactFrameAssembler, KeepsToTheSlotsAnyTouchpadHasWhateverItIsGiven) {
    // Geometry made by hand, past the description's bounds: 2^31 - 1 slots and resolutions whose
    // sum overflows 32 bits.
    constexpr auto most = std::numeric_limits<std::int32_t>::max();
    TouchpadGeometry geometry{{0, 100, most}, {0, 100, most}, AxisRange{0, 100, 0}, most, 5};
    ContactFrameAssembler assembler(geometry);
    const std::int32_t last = platform::host::maximumSlots - 1;
    const std::vector<KernelEvent> events{
        {1.0, EV_ABS, ABS_MT_SLOT, last},     {1.0, EV_ABS, ABS_MT_TRACKING_ID, 1},
        {1.0, EV_ABS, ABS_MT_POSITION_X, 50}, {1.0, EV_ABS, ABS_MT_TOUCH_MAJOR, -40},
        {1.0, EV_ABS, ABS_MT_SLOT, last + 1}, {1.0, EV_ABS, ABS_MT_TRACKING_ID, 2},
        {1.0, EV_ABS, ABS_MT_SLOT, most},     {1.0, EV_ABS, ABS_MT_TRACKING_ID, 3},
        {1.0, EV_SYN, SYN_REPORT, 0},
    };
    std::size_t frames = 0;
    for (const auto& event : events) frames += assembler.feed(event) ? 1 : 0;
    ASSERT_EQ(frames, 1u);
    ASSERT_EQ(assembler.touches().size(), 1u) << "only the last slot there is holds a contact";
    EXPECT_FLOAT_EQ(assembler.touches()[0].x, 0.5f);
    EXPECT_FLOAT_EQ(assembler.touches()[0].size, 0.0f) << "a negative major axis is no contact at all";
    EXPECT_TRUE(std::isfinite(assembler.contactSize(most)));
}

TEST(ContactFrameAssembler, AClockThatJumpsBackMoreThanASecondStartsANewTimeBase) {
    TouchpadGeometry geometry{{0, 1000, 10}, {0, 1000, 10}, std::nullopt, 5, 5};
    ContactFrameAssembler assembler(geometry);
    // Three fingers moving left a quarter of the width in 0.3 s: a swipe, not a flick.
    std::vector<KernelEvent> events{{0, EV_KEY, BTN_TOOL_TRIPLETAP, 1}};
    for (int slot = 0; slot < 3; ++slot) {
        events.push_back({0, EV_ABS, ABS_MT_SLOT, slot});
        events.push_back({0, EV_ABS, ABS_MT_TRACKING_ID, slot + 1});
        events.push_back({0, EV_ABS, ABS_MT_POSITION_Y, 500});
    }
    auto report = [&](double time, int x) {
        for (int slot = 0; slot < 3; ++slot) {
            events.push_back({time, EV_ABS, ABS_MT_SLOT, slot});
            events.push_back({time, EV_ABS, ABS_MT_POSITION_X, x + 50 * slot});
        }
        events.push_back({time, EV_SYN, SYN_REPORT, 0});
    };
    report(50.0, 600);
    // A step back of less than a second keeps the frame's clock where it was.
    report(49.5, 590);
    // The clock jumps back 40 s: the frames go on from where they were.
    for (int i = 0; i <= 12; ++i) report(10.0 + 0.025 * i, 580 - 20 * i);
    for (int slot = 0; slot < 3; ++slot) {
        events.push_back({10.325, EV_ABS, ABS_MT_SLOT, slot});
        events.push_back({10.325, EV_ABS, ABS_MT_TRACKING_ID, -1});
    }
    events.push_back({10.325, EV_SYN, SYN_REPORT, 0});

    std::vector<EvdevFrame> frames;
    for (const auto& event : events) {
        if (assembler.feed(event)) frames.push_back({assembler.touches(), assembler.timestamp()});
    }
    ASSERT_EQ(frames.size(), 16u);
    EXPECT_DOUBLE_EQ(frames[0].time, 50.0);
    EXPECT_DOUBLE_EQ(frames[1].time, 50.0);
    EXPECT_DOUBLE_EQ(frames[2].time, 50.0);
    EXPECT_NEAR(frames[3].time, 50.025, 1e-9);
    EXPECT_NEAR(frames.back().time, 50.325, 1e-9);

    Recognizer recognizer;
    recognizer.options.flickActions = {"3-flick-left"};
    std::vector<std::string> names;
    for (const auto& frame : frames) {
        if (auto gesture = recognizer.feed(frame.touches, frame.time)) names.push_back(gesture->name());
    }
    EXPECT_EQ(names, std::vector<std::string>{"3-swipe-left"}) << "a frozen clock made every swipe a flick";
}

} // namespace corvane
