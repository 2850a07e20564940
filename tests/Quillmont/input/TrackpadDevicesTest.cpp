/*
 * Checks when a refresh restarts the trackpad devices, when it merely resets the gesture pipeline
 * and when it does nothing. A refresh compares the trackpads in the device registry, and the
 * setting to ignore the built-in one, with what it saw last. A changed registry restarts the
 * devices and clears their per-device state, while a changed setting resets the pipeline and
 * leaves the devices running. The tests read the outcome from counted device starts, the recorded
 * reset steps and the state under the pipeline's lock.
 */
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/TrackpadDevices.h"
#include "support/FakeDevices.h"
#include "support/RecordingResetSteps.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace corvane {

namespace {

// Keys for planted per-device state. They need not match the devices that the simulated desktop
// starts.
const MultitouchDevice first = fakeDevice(0);
const MultitouchDevice second = fakeDevice(1);

class TrackpadDevicesTest : public testing::Test {
protected:
    // Members are built in the order they are declared, so the desktop exists before the objects
    // that borrow its services, and the devices object comes last because it uses most of the
    // others.
    TrackpadDevicesTest()
        : pipeline(std::make_shared<GesturePipeline>(&ignoreFrame)),
          multitouch(desktop.multitouch()),
          input(pipeline, multitouch),
          store(desktop.services(), *pipeline),
          steps(*pipeline),
          switching(AutomaticTrackpadSwitching::create(desktop.services())),
          devices(store, input, *switching, steps) {
        // This attaches a device to the multitouch framework but adds nothing to the registry. The
        // two are separate sources, and tests change them separately.
        desktop.addTrackpad(true);
    }

    // Adds a registry entry only, so the number of devices the framework can start stays the same
    // unless a test also calls addTrackpad().
    void connectBluetoothTrackpad(std::uint64_t entryID) {
        platform::RegistryService service;
        service.entryID = entryID;
        service.properties.insert_or_assign("Transport", "Bluetooth");
        desktop.registry().addService("AppleMultitouchDevice", service);
    }
    void ignoreBuiltInWhileOthersAttached(bool on) {
        // Writes the preference without telling anyone. The tests see its effect at their next
        // refresh.
        desktop.preferences().setValue(AutomaticTrackpadSwitching::preferences, AutomaticTrackpadSwitching::key, on);
    }

    // Device starts so far.
    long starts() {
        auto calls = desktop.multitouch().calls();
        // The log is not cleared in these tests, so the result is a running total: a restart with
        // two devices adds two.
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.starts_with("MTDeviceStart "); });
    }

    // Per-device state the frame callback would have left: two devices touched, one of them
    // ignored, counters for both, a recognizer for one.
    void touchBothDevices() {
        auto state = pipeline->lock();
        state->touchingTrackpads = {first, second};
        state->touchesToIgnore = {second};
        // Non-zero counters with ids, so a test can tell entries that were dropped from entries
        // that were kept.
        state->contactSamples[first] = ContactSample{1, 2, 2};
        state->contactSamples[second] = ContactSample{2, 1, 1};
        state->recognizers[first] = std::make_shared<Recognizer>();
    }

    // The guard is a temporary and is released on return, so this must not be called while a test
    // holds its own guard.
    bool ignoring() { return pipeline->lock()->ignoreBuiltInTrackpad; }

    platform::sim::SimulatedDesktop desktop;
    std::shared_ptr<GesturePipeline> pipeline;
    Multitouch multitouch;
    GestureInput input;
    Store store;
    RecordingResetSteps steps;
    std::shared_ptr<AutomaticTrackpadSwitching> switching;
    TrackpadDevices devices;
};

TEST_F(TrackpadDevicesTest, FirstRefreshStartsTheDevicesEvenWithoutBluetoothTrackpads) {
    devices.refresh();
    // The first refresh starts the devices although the registry lists nothing, so an empty
    // registry is not mistaken for "unchanged".
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(store.deviceCount(), 1);
    EXPECT_EQ(devices.bluetoothTrackpads(), std::set<std::uint64_t>{});
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));
    // The steps of a reset run after the pipeline's lock is released, and this counts those that
    // did not.
    EXPECT_EQ(steps.underLock, 0);
    EXPECT_FALSE(pipeline->lock()->refreshingTrackpadListeners);

    // Nothing changed: no restart, no reset.
    devices.refresh();
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));
}

TEST_F(TrackpadDevicesTest, ConnectingABluetoothTrackpadRestartsTheDevicesAndForgetsTheirState) {
    devices.refresh();
    touchBothDevices();
    // The new trackpad has to be in both the framework and the registry: the registry entry
    // triggers the restart, and the framework supplies the second device.
    desktop.addTrackpad(false);
    connectBluetoothTrackpad(41);

    devices.refresh();
    // One start from the first refresh plus two from the restart makes three.
    EXPECT_EQ(starts(), 3) << "both devices of the new list start";
    EXPECT_EQ(store.deviceCount(), 2);
    EXPECT_EQ(devices.bluetoothTrackpads(), std::set<std::uint64_t>{41});
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(2));
    auto state = pipeline->lock();
    EXPECT_TRUE(state->recognizers.empty());
    EXPECT_TRUE(state->contactSamples.empty()) << "counters restart from id 1";
    EXPECT_TRUE(state->touchingTrackpads.empty());
    // Ignored touches go as well, since a restart makes new devices and an old entry would refer
    // to one that is gone.
    EXPECT_TRUE(state->touchesToIgnore.empty());
    EXPECT_FALSE(state->refreshingTrackpadListeners);
}

TEST_F(TrackpadDevicesTest, ABuiltInTrackpadThatComesOrGoesRestartsTheDevicesToo) {
    devices.refresh();
    ASSERT_EQ(starts(), 1);
    // The built-in trackpad appears after launch, or the system makes its device again: the
    // registry lists it with a transport of its own.
    platform::RegistryService builtIn;
    builtIn.entryID = 5;
    // A transport other than Bluetooth, so the entry counts as a change of hardware but not as a
    // replacement for the built-in trackpad.
    builtIn.properties.insert_or_assign("Transport", "I2C");
    desktop.registry().addService("AppleMultitouchDevice", builtIn);
    touchBothDevices();
    devices.refresh();
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(devices.bluetoothTrackpads(), std::set<std::uint64_t>{}) << "it stands in for nothing";
    EXPECT_FALSE(ignoring());
    EXPECT_TRUE(pipeline->lock()->contactSamples.empty());

    desktop.registry().removeService(5);
    devices.refresh();
    // Removal counts as a change just as arrival does, and the refresh after it finds nothing new.
    EXPECT_EQ(starts(), 3);
    devices.refresh();
    EXPECT_EQ(starts(), 3);
}

TEST_F(TrackpadDevicesTest, IgnoringTheBuiltInTrackpadNeedsABluetoothTrackpad) {
    ignoreBuiltInWhileOthersAttached(true);
    devices.refresh();
    EXPECT_FALSE(ignoring()) << "no Bluetooth trackpad: the built-in one is never dropped";

    connectBluetoothTrackpad(41);
    devices.refresh();
    EXPECT_TRUE(ignoring());
    // The registry changed, so the one device in the framework was started again: 1 + 1 = 2.
    EXPECT_EQ(starts(), 2);

    // The setting alone changes: the pipeline resets, the devices keep running and keep their
    // counters.
    touchBothDevices();
    ignoreBuiltInWhileOthersAttached(false);
    devices.refresh();
    EXPECT_FALSE(ignoring());
    EXPECT_EQ(starts(), 2);
    // One reset each for the first refresh, the connection and the changed setting.
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(3));
    auto state = pipeline->lock();
    EXPECT_TRUE(state->recognizers.empty());
    // The counters belong to devices that are still running, so both entries stay. A restart would
    // have emptied them.
    EXPECT_EQ(state->contactSamples.size(), 2u);
    EXPECT_EQ(state->touchesToIgnore, std::unordered_set<MultitouchDevice>{second})
        << "the reset does not ignore the touches that rest now";
}

TEST_F(TrackpadDevicesTest, RegistryThatCannotBeSearchedKeepsTheKnownSituation) {
    ignoreBuiltInWhileOthersAttached(true);
    connectBluetoothTrackpad(41);
    devices.refresh();
    ASSERT_TRUE(ignoring());

    // A failed search is not the same as a search that finds nothing. Taking it for an empty
    // result would forget trackpad 41 and bring the built-in one back.
    desktop.registry().failMatching(true);
    devices.refresh();
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(ignoring());
    EXPECT_EQ(devices.bluetoothTrackpads(), std::set<std::uint64_t>{41});
    // No second reset, so gestures in progress are not cut off by a failed search.
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));
}

TEST_F(TrackpadDevicesTest, RegistryThatCannotBeSearchedAtFirstStillStartsTheDevices) {
    desktop.registry().failMatching(true);
    devices.refresh();
    EXPECT_EQ(starts(), 1);
    // With no earlier knowledge to keep, the set stays empty and the start goes ahead anyway.
    EXPECT_EQ(devices.bluetoothTrackpads(), std::set<std::uint64_t>{});
    devices.refresh();
    // The search fails again, but the devices are already running, so the failure does not cause a
    // restart on each refresh.
    EXPECT_EQ(starts(), 1);
}

TEST_F(TrackpadDevicesTest, NoFrameworkPublishesNoDevices) {
    desktop.multitouch().setLoadable(false);
    // A stale count, so the zero below must have been written by the refresh and cannot be the
    // starting value.
    store.setDeviceCount(3);
    devices.refresh();
    EXPECT_EQ(store.deviceCount(), 0);
}

} // namespace

} // namespace corvane
