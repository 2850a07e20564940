/*
 * Runs the evdev touchpad framework against pipes that stand in for device nodes, so recorded
 * kernel events travel the real path from reader thread to frame callback. A test attaches device
 * descriptions, starts the devices, writes events and closes the pipe, then waits for the reader
 * to finish before it looks at the results. The callback stores its frames in a list shared by the
 * whole file and guarded by a mutex. Frames are compared with those that evdevFrames() computes
 * from the same recording.
 */
#include "platform/host/evdev/EvdevMultitouch.h"

#include "Quillmont/input/Multitouch.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace corvane {

namespace {

using platform::MultitouchDevice;
using platform::host::DeviceDescription;
using platform::host::EvdevMultitouch;

// What the frame callback received, on the readers' threads.
struct Delivered {
    MultitouchDevice device;
    std::vector<Touch> touches;
    double timestamp;
    std::int32_t frameNumber;
};
// Guards the list below: the callback appends to it on reader threads while the test's own thread
// clears and reads it.
std::mutex deliveredMutex;
std::vector<Delivered> delivered;

std::int32_t onTouches(void*, MultitouchDevice device, std::span<const Touch> touches, double timestamp,
                       std::int32_t frameNumber) {
    std::lock_guard guard(deliveredMutex);
    // A span owns nothing, so the touches are copied here to remain valid for comparison after the
    // callback has returned.
    delivered.push_back({device, std::vector<Touch>(touches.begin(), touches.end()), timestamp, frameNumber});
    return 0;
}
// The touchpads hand over typed touches.
const platform::ContactFrameCallback onFrame(nullptr, nullptr, &onTouches);

// Borrows only the device description of the recording, not its events. Changing the node and the
// bus lets one recording stand for several distinct touchpads.
DeviceDescription touchpad(const std::string& node, std::uint16_t bus) {
    auto description = loadEvdevRecording("i2c-three-finger-swipe-left.events").device;
    description.node = node;
    description.bus = bus;
    return description;
}

class EvdevMultitouchTest : public testing::Test {
protected:
    void SetUp() override {
        std::lock_guard guard(deliveredMutex);
        // The list outlives each test, so frames left from an earlier one would otherwise be
        // counted in the next.
        delivered.clear();
    }

    // Declaration order matters: the framework is built on the pipes and the multitouch layer on
    // the framework, and destruction runs the other way round, so neither outlives what it was
    // built on.
    PipeTouchpads pipes;
    EvdevMultitouch framework{pipes};
    Multitouch multitouch{framework};
};

} // namespace

TEST_F(EvdevMultitouchTest, ListsTheTouchpadsAndTellsTheBuiltInOne) {
    pipes.attach(touchpad("i2c", BUS_I2C));
    pipes.attach(touchpad("usb", BUS_USB));
    pipes.attach(touchpad("bluetooth", BUS_BLUETOOTH));
    EXPECT_EQ(multitouch.start(onFrame), 3);
    const auto devices = *multitouch.devices();
    const auto* builtIn = multitouch.builtIn();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_TRUE((*builtIn)(devices[0]));
    EXPECT_FALSE((*builtIn)(devices[1]));
    EXPECT_FALSE((*builtIn)(devices[2]));
    // A null device has to be answered with false, not looked up.
    EXPECT_FALSE((*builtIn)(nullptr));
    EXPECT_EQ(framework.description(devices[1])->node, "usb");
    EXPECT_TRUE(framework.isReading(devices[0]));
    EXPECT_TRUE(multitouch.stop(onFrame));
    EXPECT_FALSE(framework.isReading(devices[0]));
}

TEST_F(EvdevMultitouchTest, ATouchpadClaimingMoreSlotsThanAnyHasIsNotListed) {
    DeviceDescription greedy = touchpad("greedy", BUS_USB);
    // Slots count from 0, so this maximum of 2147483647 would mean 2147483648 slots, one more than
    // a signed 32-bit integer can hold.
    greedy.absoluteAxes[ABS_MT_SLOT] = {0, std::numeric_limits<std::int32_t>::max(), 0};
    pipes.attach(greedy);
    pipes.attach(touchpad("i2c", BUS_I2C));
    EXPECT_EQ(multitouch.start(onFrame), 1);
    EXPECT_EQ(framework.description(multitouch.devices()->front())->node, "i2c");
}

TEST_F(EvdevMultitouchTest, ThreadedHandsEveryFrameToTheCallbackAsContactRecords) {
    auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    recording.device.node = "pad";
    pipes.attach(recording.device);
    ASSERT_EQ(multitouch.start(onFrame), 1);
    const MultitouchDevice device = multitouch.devices()->front();
    pipes.write("pad", recording.events);
    // Closing comes after writing, so the reader meets the end of the stream behind the last
    // event. Without it the wait below would have no end to wait for.
    pipes.close("pad");
    framework.waitUntilEnded(device);
    EXPECT_FALSE(framework.isReading(device));
    EXPECT_TRUE(multitouch.stop(onFrame));

    const auto expected = evdevFrames(recording);
    std::lock_guard guard(deliveredMutex);
    ASSERT_EQ(delivered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(delivered[i].device, device);
        EXPECT_EQ(delivered[i].touches, expected[i].touches);
        EXPECT_DOUBLE_EQ(delivered[i].timestamp, expected[i].time);
        // Frame numbers start at 0 and rise by one per frame, so the third frame delivered carries
        // 2.
        EXPECT_EQ(delivered[i].frameNumber, static_cast<std::int32_t>(i));
    }
}

TEST_F(EvdevMultitouchTest, AStoppedOrUnregisteredDeviceDeliversNothing) {
    pipes.attach(touchpad("pad", BUS_I2C));
    auto createList = framework.deviceCreateList();
    auto registerCallback = framework.registerContactFrameCallback();
    auto unregisterCallback = framework.unregisterContactFrameCallback();
    auto start = framework.deviceStart();
    ASSERT_TRUE(createList && registerCallback && unregisterCallback && start);
    // Works with the framework's own functions instead of Multitouch, so that the callback can be
    // taken away between registering and starting. The events written below then find nobody
    // registered.
    const MultitouchDevice device = (*createList)().value().front();
    (*registerCallback)(device, onFrame);
    (*unregisterCallback)(device, onFrame);
    (*start)(device, 0);
    pipes.write("pad", loadEvdevRecording("i2c-three-finger-swipe-left.events").events);
    pipes.close("pad");
    framework.waitUntilEnded(device);
    std::lock_guard guard(deliveredMutex);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(EvdevMultitouchTest, ATouchpadThatCannotBeOpenedStaysSilent) {
    pipes.attach(touchpad("pad", BUS_I2C));
    ASSERT_EQ(multitouch.start(onFrame), 1);
    EXPECT_TRUE(multitouch.stop(onFrame));
    // Its stream went with the first start: a second start lists it again but cannot read it.
    EXPECT_EQ(multitouch.start(onFrame), 1);
    EXPECT_FALSE(framework.isReading(multitouch.devices()->front()));
}

TEST(EvdevMultitouchGone, ThreadedATouchpadThatStopsSendingIsReportedGone) {
    PipeTouchpads pipes;
    pipes.attach(touchpad("pad", BUS_I2C));
    // Atomic because the handler may raise it on another thread, and declared before the framework
    // so that it outlives the handler holding a reference to it.
    std::atomic<int> gone = 0;
    EvdevMultitouch framework(pipes, [&gone](const DeviceDescription&, int) { ++gone; });
    Multitouch multitouch(framework);
    ASSERT_EQ(multitouch.start(onFrame), 1);
    pipes.close("pad");
    framework.waitUntilIdle();
    EXPECT_EQ(gone, 1);
    // Stopping a device is no device going away.
    pipes.detach("pad");
    // The first pipe was closed, so the node is detached and attached again to give the second
    // start a stream that is still open.
    pipes.attach(touchpad("pad", BUS_I2C));
    ASSERT_EQ(multitouch.start(onFrame), 1);
    EXPECT_TRUE(multitouch.stop(onFrame));
    EXPECT_EQ(gone, 1);
}

} // namespace corvane
