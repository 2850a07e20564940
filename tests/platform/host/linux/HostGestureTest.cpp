// The whole program fed by the host's evdev framework: kernel events of a real touchpad's kind,
// through the reading thread, the device layer, the pipeline and the recognizer, to the gesture
// the program performs.
#include "Quillmont/actions/Store.h"
#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/evdev/EvdevMultitouch.h"
#include "platform/host/evdev/UdevTouchpadRegistry.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {

namespace {

// Plays one touchpad recording through the program and returns what it printed.
std::vector<std::string> performed(const std::string& recordingName) {
    auto recording = loadEvdevRecording(recordingName);
    recording.device.node = "touchpad";
    PipeTouchpads pipes;
    pipes.attach(recording.device);
    platform::host::EvdevMultitouch framework(pipes);
    std::vector<std::string> printed;
    Recording::TextSource noRecording("");
    auto session = ReplaySession::create(noRecording, {.multitouch = &framework},
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    EXPECT_TRUE(session.ok());
    if (!session.ok()) return printed;
    (*session)->launch();
    pipes.write("touchpad", recording.events);
    pipes.close("touchpad");
    framework.waitUntilIdle();
    EXPECT_TRUE((*session)->run().ok());
    return printed;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(HostGesture, ThreadedAThreeFingerSwipeOnAnI2CTouchpadIsPerformed) {
    auto printed = performed("i2c-three-finger-swipe-left.events");
    ASSERT_FALSE(printed.empty());
    EXPECT_TRUE(printed.front().starts_with("Corvane: 1 multitouch device(s), config at ")) << printed.front();
    EXPECT_TRUE(contains(printed, "gesture: 3-swipe-left"));
}

TEST(HostGesture, ThreadedATwoSlotTouchpadCountsItsThirdFinger) {
    EXPECT_TRUE(contains(performed("ps2-two-slot-three-finger-swipe.events"), "gesture: 3-swipe-left"));
}

TEST(HostGesture, ThreadedABuiltInTouchpadThatAppearsLaterOrIsMadeAgainIsReadEachTime) {
    auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    const std::string node = "/dev/input/event4";
    recording.device.node = node;
    PipeTouchpads pipes;
    platform::host::EvdevMultitouch framework(pipes);
    platform::host::UdevTouchpadRegistry registry(pipes, platform::host::UdevTouchpadRegistry::Watch::never);
    std::vector<std::string> printed;
    Recording::TextSource noRecording("");
    auto session = ReplaySession::create(noRecording, {.multitouch = &framework, .registry = &registry},
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    ASSERT_TRUE(session.ok());
    auto& program = **session;
    // The maintenance tick finds the touchpads as they are now.
    auto tick = [&] { program.desktop().scheduler().advance(0.5); };
    auto swipes = [&] { return std::count(printed.begin(), printed.end(), "gesture: 3-swipe-left"); };
    // The touchpad appears at the node; at the next tick it is read, and a swipe on it is
    // performed. Then its node goes away (its pipe closes) and its reader ends.
    auto appearSwipeAndGo = [&] {
        pipes.attach(recording.device);
        tick();
        EXPECT_EQ(program.store().deviceCount(), 1);
        const auto before = swipes();
        pipes.write(node, recording.events);
        pipes.close(node);
        framework.waitUntilIdle();
        tick();
        EXPECT_EQ(swipes(), before + 1);
    };

    program.launch();
    EXPECT_EQ(program.store().deviceCount(), 0);
    // It appears after launch.
    appearSwipeAndGo();
    // Gone: no device is left.
    pipes.detach(node);
    tick();
    EXPECT_EQ(program.store().deviceCount(), 0);
    // Back at the same node.
    appearSwipeAndGo();
    // The node made again between two ticks (a driver reload).
    pipes.detach(node);
    appearSwipeAndGo();
    EXPECT_EQ(swipes(), 3);
}

} // namespace corvane
