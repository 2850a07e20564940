// The whole program fed by the host's evdev framework: kernel events of a real touchpad's kind,
// through the reading thread, the device layer, the pipeline and the recognizer, to the gesture
// the program performs.
#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/linux/EvdevMultitouch.h"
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

} // namespace corvane
