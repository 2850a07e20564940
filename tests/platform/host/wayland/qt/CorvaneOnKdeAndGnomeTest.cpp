// The whole program on KDE Plasma's and GNOME's compositors: corvane itself, started as a user
// starts it (QT_QPA_PLATFORM=wayland) inside KWin or mutter, its touchpad a recorded three-finger
// swipe, delivers the assigned keys to the focused window of another program.
#include "platform/host/wayland/SessionProgram.h"
#include "platform/host/wayland/WaylandSession.h"

#include "platform/host/RemoteDesktopRoute.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/ProjectFiles.h"
#include "support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::WaylandEvents;

// What the tests' client printed of keys since a point.
std::vector<std::string> keysPrintedSince(const SessionProgram& client, std::size_t from) {
    std::vector<std::string> keys;
    const auto& printed = client.printed();
    for (std::size_t index = from; index < printed.size(); ++index) {
        if (printed[index].starts_with("press ") || printed[index].starts_with("release "))
            keys.push_back(printed[index]);
    }
    return keys;
}

// Runs the program's event loop while waiting for the client's lines.
bool clientSaid(SessionProgram& client, const std::string& wanted) {
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::processEvents();
        for (const auto& line : client.printed()) {
            if (line == wanted) return true;
        }
        client.nextLine(0.05);
    }
    return false;
}

// Starts the tests' client, gives the seat a keyboard through `seat` (a headless seat has none
// until a key is posted), then starts corvane with a recorded swipe and checks what the client
// receives and the line that names the route.
void swipeTypesIntoTheClient(SessionProgram& client, platform::EventServices& seat, const std::string& routeLine) {
#ifndef CORVANE_PROGRAM
    (void)client;
    (void)seat;
    (void)routeLine;
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    test::tapKey(seat, test::shiftKey);
    ASSERT_TRUE(clientSaid(client, "keyboard enter")) << testing::PrintToString(client.printed());
    // The first tap made the keyboard, and may have come before the client took it: a second
    // one, of the right Shift key, marks the end of what went before.
    test::tapKey(seat, test::rightShiftKey);
    ASSERT_TRUE(clientSaid(client, "release Shift_R Shift")) << testing::PrintToString(client.printed());
    const auto before = client.printed().size();

    platform::sim::TemporaryFolder home;
    std::filesystem::create_directories(home.path() / ".config/Quillmont");
    std::ofstream(home.path() / ".config/Quillmont/config.json") << R"({"3-swipe-left": {"keys": "ctrl+shift+t"}})";
    const std::string recording = (projectFolder() / "tests/data/evdev/i2c-three-finger-swipe-left.events").string();
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto program = SessionProgram::start(
        {CORVANE_PROGRAM}, {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home.path() / ".config").string(),
                            "QT_QPA_PLATFORM=wayland", "CORVANE_TOUCHPAD_RECORDING=" + recording,
                            "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":fast_unwind_on_malloc=0"});
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->waitForLine(routeLine, 30)) << testing::PrintToString(program->printed());
    EXPECT_TRUE(program->waitForLine("gesture: 3-swipe-left", 30)) << testing::PrintToString(program->printed());
    const std::vector<std::string> typed{
        "press Control_L",         "press Shift_L Control",         "press T Control+Shift",
        "release T Control+Shift", "release Shift_L Control+Shift", "release Control_L Control"};
    while (keysPrintedSince(client, before).size() < typed.size() && client.nextLine(10)) {
    }
    EXPECT_EQ(keysPrintedSince(client, before), typed);
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
#endif
}

} // namespace

TEST(KWinCorvane, AThreeFingerSwipeTypesItsShortcutIntoTheFocusedWindow) {
    ASSERT_EQ(test::currentDesktop(), "KDE") << "run under scripts/with-wayland --compositor kwin";
    ensureQtApplication();
    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
    std::vector<std::string> programs;
#ifdef CORVANE_PROGRAM
    programs.push_back(CORVANE_PROGRAM);
#endif
    // corvane is granted KWin's fake input as its installed desktop entry grants it.
    test::FakeInputGrant grant([&] { client->nextLine(0.25); }, programs);
    ASSERT_TRUE(grant.granted());
    std::string why;
    WaylandEvents seat(std::make_unique<platform::host::KWinFakeInput>(
                           platform::host::WaylandConnection::open(why, std::nullopt, test::kwinAnswerSeconds)),
                       nullptr);
    ASSERT_TRUE(seat.available()) << why;
    swipeTypesIntoTheClient(*client, seat, "Keys, clicks and scrolls: KWin's fake input (KDE)");
}

TEST(MutterCorvane, AThreeFingerSwipeTypesItsShortcutIntoTheFocusedWindow) {
    ASSERT_EQ(test::currentDesktop(), "GNOME") << "run under scripts/with-wayland --compositor mutter";
    ensureQtApplication();
    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
    using platform::host::RemoteDesktopRoute;
    WaylandEvents seat(std::make_unique<RemoteDesktopRoute>(std::vector{RemoteDesktopRoute::Service::mutter},
                                                            RemoteDesktopRoute::Tokens{}),
                       nullptr);
    swipeTypesIntoTheClient(
        *client, seat, "Keys, clicks and scrolls: the RemoteDesktop portal, else GNOME's own remote desktop (GNOME)");
}

} // namespace corvane
