// The whole road on the host: a touchpad's kernel events through the evdev framework, the
// program and its recognizer, to the assigned shortcut posted through XTest and received by an X
// client.
#include "TestXClient.h"

#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/linux/EvdevMultitouch.h"
#include "platform/host/linux/XTestEvents.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {

TEST(HostKeys, AThreeFingerSwipeAssignedAShortcutTypesItOnTheDisplay) {
    std::string why;
    auto client = TestXClient::connect(why);
    if (!client) GTEST_SKIP() << why;
    client->clear();

    auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    recording.device.node = "touchpad";
    PipeTouchpads pipes;
    pipes.attach(recording.device);
    platform::host::EvdevMultitouch framework(pipes);
    std::vector<std::string> printed;
    platform::host::XTestEvents events([&printed](std::string_view line) { printed.emplace_back(line); });
    Recording::TextSource noRecording("");
    auto session = ReplaySession::create(noRecording,
                                         {.configuration = R"({"3-swipe-left": {"keys": "ctrl+shift+t"}})",
                                          .multitouch = &framework,
                                          .events = &events},
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    ASSERT_TRUE(session.ok());
    (*session)->launch();
    pipes.write("touchpad", recording.events);
    pipes.close("touchpad");
    framework.waitUntilIdle();
    EXPECT_TRUE((*session)->run().ok());

    EXPECT_NE(std::find(printed.begin(), printed.end(), "gesture: 3-swipe-left"), printed.end());
    EXPECT_EQ(client->take(6),
              (std::vector<std::string>{"press Control_L", "press Shift_L Control", "press T Control+Shift",
                                        "release T Control+Shift", "release Shift_L Control+Shift",
                                        "release Control_L Control"}));
}

} // namespace corvane
