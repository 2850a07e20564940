// Typing pauses gestures on an X11 desktop: a key the user types (here through XTest, from
// another poster than the program's) stops the touchpad's gestures for the typing interval.
#include "HostSwipeSession.h"
#include "platform/host/x11/X11InputMonitoring.h"
#include "platform/host/x11/XConnection.h"
#include "platform/host/x11/XTestEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace corvane {

namespace {

// Plays a three-finger swipe on a touchpad `after` seconds after a key typed on the display,
// by the user (another XTest client than the program) or by the program itself; how many
// gestures the program saw.
long swipeAfterTyping(platform::host::XConnection& connection, platform::host::X11InputMonitoring& monitoring,
                      std::shared_ptr<platform::host::OwnKeyPosts> ownPosts, double after, bool typedByProgram) {
    HostSwipeSession host({.configuration = R"({"3-swipe-left": {"keys": "escape"}})",
                           .inputMonitoring = &monitoring,
                           .ownPosts = ownPosts});
    EXPECT_TRUE(host.ok());
    if (!host.ok()) return -1;

    // The key goes down and up; the typing monitor hears it as the connection is read.
    int heard = 0;
    auto tap = monitoring.createKeyDownListenTap(
        [&](platform::TapEventType, const platform::KeyboardEvent&) { ++heard; });
    platform::host::XTestEvents user([](std::string_view) {});
    platform::host::XTestEvents& typist = typedByProgram ? host.events() : user;
    for (bool down : {true, false}) {
        auto key = typist.createKeyboardEvent(std::nullopt, 0, down);
        key->fields.setInteger(platform::eventField::eventSourceUserData, typedByProgram ? 0x4352564E : 0);
        typist.post(*key, platform::EventTarget::hidEventTap());
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (heard == 0 && std::chrono::steady_clock::now() < deadline) connection.waitAndDispatch(0.05);
    EXPECT_GE(heard, 1);

    host.session().desktop().scheduler().advance(after);
    host.swipe();
    return host.count("gesture: 3-swipe-left");
}

} // namespace

TEST(HostTypingPause, AKeyTypedOnTheDisplayPausesGesturesForTheTypingInterval) {
    std::string why;
    auto connection = platform::host::XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    auto ownPosts = std::make_shared<platform::host::OwnKeyPosts>();
    platform::host::X11InputMonitoring monitoring(connection, ownPosts);
    if (!monitoring.available()) GTEST_SKIP() << "the X server has no XInput 2";

    EXPECT_EQ(swipeAfterTyping(*connection, monitoring, ownPosts, 0.1, false), 0);
    EXPECT_EQ(swipeAfterTyping(*connection, monitoring, ownPosts, 0.35, false), 1);
    // The program's own keys never pause it.
    EXPECT_EQ(swipeAfterTyping(*connection, monitoring, ownPosts, 0.1, true), 1);
}

} // namespace corvane
