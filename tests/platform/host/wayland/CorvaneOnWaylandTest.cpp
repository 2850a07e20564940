// The whole program on a Wayland session: corvane itself, started as a user starts it
// (QT_QPA_PLATFORM=wayland) inside the compositor, its touchpad a recorded three-finger swipe,
// delivers the assigned keys to the focused window of another program.
#include "ProgramHome.h"
#include "SessionProgram.h"

#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "support/ProjectFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

std::vector<std::string> keyLines(const SessionProgram& client) {
    std::vector<std::string> keys;
    for (const auto& line : client.printed()) {
        if (line.starts_with("press ") || line.starts_with("release ")) keys.push_back(line);
    }
    return keys;
}

} // namespace

TEST(CorvaneOnWayland, AThreeFingerSwipeTypesItsShortcutIntoTheFocusedWindow) {
#ifndef CORVANE_PROGRAM
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland display (run under scripts/with-wayland)";
    std::string why;
    auto connection = platform::host::WaylandConnection::open(why);
    ASSERT_TRUE(connection) << why;
    if (!connection->offered(platform::host::VirtualInputEvents::keyboardInterface))
        GTEST_SKIP() << "the compositor offers no virtual keyboard";

    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
    // A keyboard on the seat before the program starts, as a desktop has one: the client then
    // listens to the seat's keyboard, whichever keyboard types.
    platform::host::VirtualInputEvents seatKeyboard(connection, {});
    ASSERT_TRUE(seatKeyboard.available());
    ASSERT_TRUE(client->waitForLine("keyboard enter")) << testing::PrintToString(client->printed());

    ProgramHome home(R"({"3-swipe-left": {"keys": "ctrl+shift+t"}})");
    const std::string recording = (projectFolder() / "tests/data/evdev/i2c-three-finger-swipe-left.events").string();
    // Qt's Wayland plugin leaves its proxies to the end of the process; full stacks let the
    // leak check tell them from the program's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto program = SessionProgram::start({CORVANE_PROGRAM},
                                         {"HOME=" + home.folder().string(), "QT_QPA_PLATFORM=wayland",
                                          "CORVANE_TOUCHPAD_RECORDING=" + recording,
                                          "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                              ":fast_unwind_on_malloc=0"});
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->waitForLine(
        "Keys, clicks and scrolls: the compositor's virtual keyboard and pointer (wlroots protocols, sway)", 30))
        << testing::PrintToString(program->printed());
    EXPECT_TRUE(program->waitForLine("gesture: 3-swipe-left", 30)) << testing::PrintToString(program->printed());

    const std::vector<std::string> typed{
        "press Control_L",         "press Shift_L Control",         "press T Control+Shift",
        "release T Control+Shift", "release Shift_L Control+Shift", "release Control_L Control"};
    while (keyLines(*client).size() < typed.size() && client->nextLine(10)) {
    }
    EXPECT_EQ(keyLines(*client), typed);
    // It ends cleanly when asked to, as at logout.
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
#endif
}

} // namespace corvane
