/*
 * Checks what listeners hear of simulated typing and pressure. Input is queued and reaches the
 * callbacks when the scheduler runs, so the tests run it between the input and the expectation.
 * The recorder turns tap callbacks into strings, which lets a test compare content and order
 * together. Tap creation depends on listen access, while the frontmost application decides which
 * pressure monitors are called.
 */
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

using platform::KeyboardEvent;
using platform::PressureEvent;
using platform::TapEventType;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedInputMonitoring;

namespace {

class SimulatedInputMonitoringTest : public testing::Test {
protected:
    SimulatedDesktop desktop;
    SimulatedInputMonitoring& input = desktop.inputMonitoring();
    std::vector<std::string> heard;

    // The callback captures the fixture, so a tap holding it must not outlive the test; the taps
    // here are locals of the test bodies.
    platform::InputMonitoring::KeyDownCallback recorder() {
        return [this](TapEventType type, const KeyboardEvent& event) {
            switch (type) {
            case TapEventType::keyDown: {
                auto sender = event.fields.integer(platform::eventField::eventSourceUnixProcessID);
                // Numbers are written in decimal, so flags 0x20000 appear as 131072.
                heard.push_back("key " + std::to_string(event.keyCode) + " flags " + std::to_string(event.flags) +
                                " pid " + std::to_string(sender));
                break;
            }
            // For the two disabled notices the type is the whole message, and the event that comes
            // with it is not read.
            case TapEventType::tapDisabledByTimeout:
                heard.push_back("disabled by timeout");
                break;
            case TapEventType::tapDisabledByUserInput:
                heard.push_back("disabled by user input");
                break;
            }
        };
    }
};

} // namespace

TEST_F(SimulatedInputMonitoringTest, NoTapWithoutListenAccessOrWhenMakingItFails) {
    // Without access the preflight call leaves the request count alone, the request raises it, and
    // no tap is made.
    input.setListenEventAccess(false);
    EXPECT_FALSE(input.preflightListenEventAccess());
    EXPECT_EQ(input.listenAccessRequestCount(), 0);
    EXPECT_FALSE(input.requestListenEventAccess());
    EXPECT_EQ(input.listenAccessRequestCount(), 1);
    EXPECT_EQ(input.createKeyDownListenTap(recorder()), nullptr);

    input.setListenEventAccess(true);
    // Access is back on here, so the null result comes from the injected failure.
    input.failTapCreation(true);
    EXPECT_EQ(input.createKeyDownListenTap(recorder()), nullptr);
    input.failTapCreation(false);
    EXPECT_NE(input.createKeyDownListenTap(recorder()), nullptr);
}

TEST_F(SimulatedInputMonitoringTest, TypingReachesTheTapOnTheMainQueueUntilTheTapIsRemoved) {
    auto tap = input.createKeyDownListenTap(recorder());
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->isEnabled());
    input.typeKey(12, 0x20000);
    EXPECT_TRUE(heard.empty());
    desktop.scheduler().runPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"key 12 flags 131072 pid 0"}));

    // A key already on its way is not delivered to a tap removed meanwhile.
    input.typeKey(13);
    // Destroying the handle removes the tap. Key 13 was typed before that but had not been
    // delivered, so heard stays at one entry.
    tap.reset();
    desktop.scheduler().runPending();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(input.tapCount(), 0u);
}

TEST_F(SimulatedInputMonitoringTest, ADisabledTapIsToldAndHearsNothingUntilEnabledAgain) {
    auto tap = input.createKeyDownListenTap(recorder());
    ASSERT_TRUE(tap);
    // The notice still reaches the tap it disables. Key 1, typed afterwards, is lost and is not
    // delivered later when the tap is enabled.
    input.disableTaps(TapEventType::tapDisabledByTimeout);
    input.typeKey(1);
    desktop.scheduler().runPending();
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_EQ(input.enabledTapCount(), 0u);
    EXPECT_EQ(heard, (std::vector<std::string>{"disabled by timeout"}));

    tap->setEnabled(true);
    input.typeKey(2);
    desktop.scheduler().runPending();
    EXPECT_EQ(heard.back(), "key 2 flags 0 pid 0");
}

TEST_F(SimulatedInputMonitoringTest, PressureReachesGlobalMonitorsWhileAnotherApplicationIsActiveElseLocalOnes) {
    std::vector<std::string> pressures;
    auto global = input.addGlobalPressureMonitor(
        [&](const PressureEvent& event) { pressures.push_back("global " + std::to_string(event.stage)); });
    auto local = input.addLocalPressureMonitor(
        [&](const PressureEvent& event) { pressures.push_back("local " + std::to_string(event.stage)); });
    ASSERT_TRUE(global && local);
    EXPECT_EQ(input.globalPressureMonitorCount(), 1u);
    EXPECT_EQ(input.localPressureMonitorCount(), 1u);

    auto& notes = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Notes", "Notes"));
    desktop.makeFrontmost(notes);
    // The receiver is settled when the press is made, not when it is delivered: the frontmost
    // application changes before the scheduler runs, yet stage 2 still goes to the global monitor.
    input.press(2);
    desktop.makeFrontmost(desktop.thisApplication());
    input.press(1);
    desktop.scheduler().runPending();
    EXPECT_EQ(pressures, (std::vector<std::string>{"global 2", "local 1"}));

    // With Notes in front the local monitor is not called either, so the count stays at 2 after
    // the global one is cancelled.
    global->cancel();
    desktop.makeFrontmost(notes);
    input.press(2);
    desktop.scheduler().runPending();
    EXPECT_EQ(pressures.size(), 2u);
    EXPECT_EQ(input.globalPressureMonitorCount(), 0u);

    input.failPressureMonitors(true);
    EXPECT_FALSE(input.addGlobalPressureMonitor([](const PressureEvent&) {}));
}

} // namespace corvane
