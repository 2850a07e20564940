// The whole road on the host: a touchpad's kernel events through the evdev framework, the
// program and its recognizer, to the assigned shortcut posted through XTest and received by an X
// client.
#include "HostSwipeSession.h"
#include "TestXClient.h"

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

    HostSwipeSession host({.configuration = R"({"3-swipe-left": {"keys": "ctrl+shift+t"}})"});
    ASSERT_TRUE(host.ok());
    host.swipe();

    EXPECT_EQ(host.count("gesture: 3-swipe-left"), 1);
    EXPECT_EQ(client->take(6),
              (std::vector<std::string>{"press Control_L", "press Shift_L Control", "press T Control+Shift",
                                        "release T Control+Shift", "release Shift_L Control+Shift",
                                        "release Control_L Control"}));
}

} // namespace corvane
