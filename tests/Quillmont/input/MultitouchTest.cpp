/*
 * Checks how raw touch records are decoded and how trackpad devices are started and stopped
 * through a simulated framework that logs each call. A start stops what is running, fetches a new
 * device list, then registers a callback on each device and starts it. The list is kept for the
 * later stop. When a needed function is missing, the calls give up before touching any device, so
 * an empty call log is as much a result here as the returned count.
 */
#include "Quillmont/input/Multitouch.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/FakeDevices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane {

using platform::sim::SimulatedMultitouch;
using platform::sim::SimulatedTrackpad;

namespace {

// A second callback with an identity of its own, for asking to restart or stop with something
// other than the callback that was registered.
std::int32_t otherCallback(void*, platform::MultitouchDevice, const void*, std::int32_t, double, std::int32_t) {
    return 0;
}

// The members depend on each other in this order: the framework belongs to the desktop, and the
// tested object uses the framework.
class MultitouchTest : public testing::Test {
protected:
    platform::sim::SimulatedDesktop desktop;
    SimulatedMultitouch& framework = desktop.multitouch();
    Multitouch multitouch{framework};
};

} // namespace

TEST(MultitouchTouches, EmptyForNoRecordsOrNoCount) {
    auto records = SimulatedTrackpad::encode({Touch{0.1f, 0.2f, 0.3f}});
    EXPECT_TRUE(Multitouch::touches(records.data(), 0).empty());
    // A negative count has to be caught before it is used as a size, where it would turn into a
    // huge unsigned number.
    EXPECT_TRUE(Multitouch::touches(records.data(), -1).empty());
    // A null pointer wins over a positive count: nothing is read and the result is empty.
    EXPECT_TRUE(Multitouch::touches(nullptr, 3).empty());
}

TEST(MultitouchTouches, ReadsXYAndSizeOfEach96ByteRecord) {
    std::vector<Touch> sent = {{0.25f, 0.75f, 1.5f}, {0.5f, 0.049f, 2.3f}, {1.0f, 0.0f, 0.0f}};
    auto records = SimulatedTrackpad::encode(sent);
    ASSERT_EQ(records.size(), 3u * 96u);
    EXPECT_EQ(Multitouch::touches(records.data(), 3), sent);

    // Bytes outside the three fields do not matter.
    std::memset(records.data() + 96 + 40, 0x7f, 8);
    // With the writes around it, this overwrites bytes 0 to 31, 40 to 47 and 52 to 95 of the
    // second record. What stays is bytes 32 to 39 and 48 to 51, room for three four-byte floats.
    std::memset(records.data() + 96 + 52, 0xff, 44);
    std::memset(records.data() + 96, 0x3c, 32);
    EXPECT_EQ(Multitouch::touches(records.data(), 3), sent);

    std::vector<Touch> reused;
    reused.reserve(8);
    // This overload fills a vector the caller owns. The unchanged capacity shows that its storage
    // is reused, which saves an allocation on each frame.
    Multitouch::touches(records.data(), 2, reused);
    EXPECT_EQ(reused, (std::vector<Touch>{sent[0], sent[1]}));
    EXPECT_EQ(reused.capacity(), 8u);
}

TEST_F(MultitouchTest, StartsEveryDeviceAndCountsOnlyTheOnesStarted) {
    auto& builtIn = desktop.addTrackpad(true);
    // A null entry in the middle of the list must be skipped without ending the loop, so the
    // device after it still starts.
    framework.addNullEntry();
    auto& external = desktop.addTrackpad(false);

    EXPECT_EQ(multitouch.start(ignoreFrame), 2);
    EXPECT_EQ(framework.calls(),
              (std::vector<std::string>{
                  "load /System/Library/PrivateFrameworks/MultitouchSupport.framework/MultitouchSupport",
                  "MTDeviceCreateList",
                  "MTRegisterContactFrameCallback 1",
                  "MTDeviceStart 1 0",
                  "MTRegisterContactFrameCallback 2",
                  "MTDeviceStart 2 0",
              }));
    EXPECT_TRUE(framework.isStarted(builtIn));
    EXPECT_TRUE(framework.isStarted(external));
    // The list keeps the null entry, so its size is 3 while the start reported 2. The size is
    // therefore no count of running devices.
    EXPECT_EQ(multitouch.devices()->size(), 3u);

    // A restart stops the running devices first.
    framework.clearCalls();
    EXPECT_EQ(multitouch.start(ignoreFrame), 2);
    EXPECT_EQ(framework.calls()[0], "MTUnregisterContactFrameCallback 1");
    EXPECT_EQ(framework.calls()[1], "MTDeviceStop 1");
    // Unregistering and stopping two devices takes calls 0 to 3, so the new list is call 4. The
    // framework is not loaded a second time.
    EXPECT_EQ(framework.calls()[4], "MTDeviceCreateList");
    // Had the restart left the old registration in place, the device would deliver each frame
    // twice.
    EXPECT_EQ(framework.callbackCount(builtIn), 1u);

    EXPECT_TRUE(multitouch.stop(ignoreFrame));
    EXPECT_FALSE(framework.isStarted(builtIn));
    EXPECT_EQ(framework.callbackCount(builtIn), 0u);
    // After a stop there is no list at all, which differs from the empty list held when no
    // trackpad is attached.
    EXPECT_FALSE(multitouch.devices());
    framework.clearCalls();
    EXPECT_TRUE(multitouch.stop(ignoreFrame)); // nothing running
    EXPECT_TRUE(framework.calls().empty());
}

TEST_F(MultitouchTest, ZeroDevicesKeepAnEmptyListThatStopsCleanly) {
    EXPECT_EQ(multitouch.start(ignoreFrame), 0);
    ASSERT_TRUE(multitouch.devices());
    EXPECT_TRUE(multitouch.devices()->empty());
    EXPECT_EQ(multitouch.start(ignoreFrame), 0);
    auto calls = framework.calls();
    // An empty list does not block a later attempt: both starts ask for the devices afresh, so a
    // trackpad attached in between could be found.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MTDeviceCreateList"), 2);
}

TEST_F(MultitouchTest, MissingStopKeepsTheRunningDevicesAndTheirCount) {
    desktop.addTrackpad(true);
    desktop.addTrackpad(false);
    ASSERT_EQ(multitouch.start(ignoreFrame), 2);
    framework.removeFunction("MTDeviceStop");
    framework.clearCalls();
    desktop.addTrackpad(false);

    // Running devices that cannot be stopped must not be started again, so the call returns the
    // count of the two already running. The third trackpad and the new callback are left out.
    EXPECT_EQ(multitouch.start(otherCallback), 2);
    EXPECT_TRUE(framework.calls().empty()); // nothing stopped, nothing started
    EXPECT_FALSE(multitouch.stop(otherCallback));
    EXPECT_EQ(multitouch.devices()->size(), 2u);
}

TEST_F(MultitouchTest, NothingStartsWithoutTheFrameworkOrItsStartFunctions) {
    desktop.addTrackpad(true);
    // Loading here puts the load call in the log before it is cleared, so the empty logs below are
    // about device calls alone.
    ASSERT_NE(multitouch.builtIn(), nullptr); // loads the framework
    for (const char* function : {"MTDeviceCreateList", "MTRegisterContactFrameCallback", "MTDeviceStart"}) {
        SCOPED_TRACE(function);
        framework.removeFunction(function);
        framework.clearCalls();
        // The functions are looked up before the first of them is called. Otherwise a missing
        // MTDeviceStart would show up after a list was made and a callback registered.
        EXPECT_EQ(multitouch.start(ignoreFrame), 0);
        EXPECT_TRUE(framework.calls().empty());
        // Put back so that each round lacks exactly one function.
        framework.restoreFunction(function);
    }

    framework.setDeviceListAvailable(false);
    EXPECT_EQ(multitouch.start(ignoreFrame), 0);
    // A list that could not be made leaves no value, unlike a list with no devices in it.
    EXPECT_FALSE(multitouch.devices());

    // Needs a fresh desktop, since the fixture's framework is already loaded.
    platform::sim::SimulatedDesktop bare;
    bare.addTrackpad(true);
    bare.multitouch().setLoadable(false);
    Multitouch unloaded(bare.multitouch());
    EXPECT_EQ(unloaded.start(ignoreFrame), 0);
    EXPECT_EQ(unloaded.start(ignoreFrame), 0);
    EXPECT_EQ(unloaded.builtIn(), nullptr);
    EXPECT_EQ(bare.multitouch().calls().size(), 1u); // loaded once, never again
}

TEST_F(MultitouchTest, BuiltInIsResolvedOnceAndAnswersPerDevice) {
    auto& builtIn = desktop.addTrackpad(true);
    auto& external = desktop.addTrackpad(false);
    const Multitouch::BuiltInFunction* isBuiltIn = multitouch.builtIn();
    ASSERT_NE(isBuiltIn, nullptr);
    EXPECT_TRUE((*isBuiltIn)(builtIn.device()));
    EXPECT_FALSE((*isBuiltIn)(external.device()));
    framework.removeFunction("MTDeviceIsBuiltIn");
    // The same pointer comes back after the function has gone, so the first lookup is kept and
    // callers may hold on to the result.
    EXPECT_EQ(multitouch.builtIn(), isBuiltIn);

    platform::sim::SimulatedDesktop other;
    other.multitouch().removeFunction("MTDeviceIsBuiltIn");
    Multitouch without(other.multitouch());
    EXPECT_EQ(without.builtIn(), nullptr);
}

} // namespace corvane
