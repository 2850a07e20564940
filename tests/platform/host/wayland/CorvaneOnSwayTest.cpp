// The whole program on sway: corvane itself, started as a user starts it, binds the window
// manager's hot keys in sway, so that ⌃⌥← no longer reaches the focused window while it runs
// but puts that window on the left half of the screen, and unbinds them when it quits.
#include "ProgramHome.h"
#include "SessionProgram.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Windows.h"
#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

// The key presses a client received from now on, up to and including the marker key `a`, typed
// after `combination`.
std::vector<std::string> pressesOf(SessionProgram& client, KeyPoster& poster,
                                   platform::host::WaylandConnection& wayland, const char* combination) {
    for (const char* text : {combination, "a"}) {
        auto combo = parseKeyCombo(text);
        EXPECT_TRUE(combo) << text;
        if (combo) poster.postPlain(*combo);
    }
    wayland.flush();
    std::vector<std::string> presses;
    while (auto line = client.nextLine(10)) {
        if (!line->starts_with("press ")) continue;
        presses.push_back(*line);
        if (*line == "press a") break;
    }
    return presses;
}

// The frame sway lists for the window of that app id, once it is `wanted` (reading sway's news
// for at most ten seconds); the last one seen otherwise.
std::optional<Rect> frameOnceItIs(platform::host::I3Connection& connection, platform::host::I3Windows& windows,
                                  const std::string& appId, Rect wanted) {
    std::optional<Rect> frame;
    connection.waitUntil(
        [&] {
            for (const auto& window : windows.windows()) {
                if (window.appId == appId) frame = window.frame;
            }
            return frame == std::optional<Rect>(wanted);
        },
        10);
    return frame;
}

// The windows sway lists, for a failure's message.
std::string listed(platform::host::I3Windows& windows) {
    std::string text;
    for (const auto& window : windows.windows()) {
        text += window.appId + " " + testing::PrintToString(window.frame.value_or(Rect{})) +
                (window.tiled ? " tiled" : "") + "\n";
    }
    return text;
}

// What the window manager wrote to its log, for a failure's message.
std::string windowManagerLog(const ProgramHome& home) {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.folder())) {
        if (entry.path().filename() != "Corvane-Lentora.log") continue;
        std::ifstream file(entry.path());
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    return text;
}

} // namespace

TEST(CorvaneOnSway, TheWindowManagersHotKeysAreBoundInSwayWhileTheProgramRuns) {
#ifndef CORVANE_PROGRAM
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    if (!std::getenv("SWAYSOCK")) GTEST_SKIP() << "not a sway session (run under scripts/with-wayland)";
    std::string why;
    auto wayland = platform::host::WaylandConnection::open(why);
    ASSERT_TRUE(wayland) << why;
    // A window that sway tiles over the whole screen, the only one.
    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", "org.corvane.Halved"});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
    platform::host::VirtualInputEvents keyboard(wayland, {});
    ASSERT_TRUE(keyboard.available());
    wayland->flush();
    ASSERT_TRUE(client->waitForLine("keyboard enter")) << testing::PrintToString(client->printed());
    platform::ManualScheduler scheduler;
    KeyPoster poster(keyboard, scheduler);

    ProgramHome home("{}");
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto program = SessionProgram::start({CORVANE_PROGRAM},
                                         {"HOME=" + home.folder().string(), "QT_QPA_PLATFORM=wayland",
                                          "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                              ":fast_unwind_on_malloc=0"});
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->waitForLine("Hot keys: bound in sway through its IPC", 30))
        << testing::PrintToString(program->printed());
    // The start's last line comes once the hot keys are registered.
    bool started = false;
    while (auto line = program->nextLine(30)) {
        if ((started = line->starts_with("Corvane: ") && line->find("multitouch device") != std::string::npos)) break;
    }
    ASSERT_TRUE(started) << testing::PrintToString(program->printed());
    // Its bindings were sent before that line; a round trip of our own comes after them.
    auto ipc = platform::host::I3Connection::open(why, std::getenv("SWAYSOCK"));
    ASSERT_TRUE(ipc) << why;
    ipc->request(platform::host::i3ipc::getVersion, "");
    ASSERT_TRUE(ipc->roundtrip(5));

    platform::host::I3Windows windows(ipc, {});
    ASSERT_TRUE(ipc->roundtrip(5));
    EXPECT_EQ(frameOnceItIs(*ipc, windows, "org.corvane.Halved", {0, 0, 1280, 800}), Rect(0, 0, 1280, 800));

    EXPECT_EQ(pressesOf(*client, poster, *wayland, "ctrl+opt+left"),
              (std::vector<std::string>{"press Control_L", "press Alt_L Control", "press a"}));
    // The window manager's left half of the screen's usable area (no bar: the whole height), less
    // its gap of 8 points between windows and the screen's edges.
    EXPECT_EQ(frameOnceItIs(*ipc, windows, "org.corvane.Halved", {8, 8, 628, 784}), Rect(8, 8, 628, 784))
        << testing::PrintToString(program->printed()) << windowManagerLog(home) << listed(windows);

    // Quitting unbinds them: the key reaches the window again.
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
    ipc->request(platform::host::i3ipc::getVersion, "");
    ASSERT_TRUE(ipc->roundtrip(5));
    EXPECT_EQ(pressesOf(*client, poster, *wayland, "ctrl+opt+left"),
              (std::vector<std::string>{"press Control_L", "press Alt_L Control", "press Left Control+Alt",
                                        "press a"}));
#endif
}

} // namespace corvane
