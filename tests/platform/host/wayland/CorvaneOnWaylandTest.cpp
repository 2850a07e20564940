// The whole program on a Wayland session: corvane itself, started as a user starts it
// (QT_QPA_PLATFORM=wayland) inside the compositor, its touchpad a recorded three-finger swipe,
// delivers the assigned keys to the focused window of another program.
#include "ProgramHome.h"
#include "SessionProgram.h"

#include "platform/host/wayland/ForeignToplevelWindows.h"
#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "support/ProjectFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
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

// The recorded three-finger swipe twice over, the second a second and a half after the first,
// in a file of its own that the session's user can read.
class TwoSwipes {
public:
    TwoSwipes() {
        char name[] = "/tmp/corvane-two-swipes-XXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor < 0) return;
        close(descriptor);
        file_ = name;
        std::ifstream recording(projectFolder() / "tests/data/evdev/i2c-three-finger-swipe-left.events");
        std::vector<std::string> header;
        std::vector<std::string> events;
        for (std::string line; std::getline(recording, line);) {
            (!line.empty() && std::isdigit(static_cast<unsigned char>(line.front())) ? events : header).push_back(line);
        }
        if (events.empty()) return;
        const double startTime = std::stod(events.front());
        std::ofstream out(file_);
        for (const auto& line : header) out << line << "\n";
        for (const double shift : {0.0, 1.5}) {
            // Each swipe starts from the first slot, as the recording does.
            out << std::fixed << std::setprecision(6) << startTime + shift << " EV_ABS ABS_MT_SLOT 0\n";
            for (const auto& line : events) {
                std::istringstream fields(line);
                double time = 0;
                std::string type;
                std::string code;
                long value = 0;
                fields >> time >> type >> code >> value;
                // The second swipe's fingers are new ones.
                if (code == "ABS_MT_TRACKING_ID" && value >= 0 && shift > 0) value += 100;
                out << std::fixed << std::setprecision(6) << time + shift << " " << type << " " << code << " " << value
                    << "\n";
            }
        }
        out.close();
        chmod(file_.c_str(), 0644);
    }
    ~TwoSwipes() {
        if (!file_.empty()) std::filesystem::remove(file_);
    }
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// corvane as a user starts it (QT_QPA_PLATFORM=wayland) in that home, its touchpad the recording,
// with more of the environment where given.
std::unique_ptr<SessionProgram> startCorvane(const ProgramHome& home, const std::string& recording,
                                             std::vector<std::string> environment = {}) {
    // Qt's Wayland plugin leaves its proxies to the end of the process; full stacks let the
    // leak check tell them from the program's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment.insert(environment.end(),
                       {"HOME=" + home.folder().string(), "QT_QPA_PLATFORM=wayland",
                        "CORVANE_TOUCHPAD_RECORDING=" + recording,
                        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":fast_unwind_on_malloc=0"});
#ifdef CORVANE_PROGRAM
    return SessionProgram::start({CORVANE_PROGRAM}, environment);
#else
    return nullptr;
#endif
}

} // namespace

TEST(CorvaneOnWayland, AThreeFingerSwipeTypesTheFocusedApplicationsShortcutIntoItsWindow) {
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

    // The focused window's application has a profile of its own, which sway's window list lets the
    // program follow: its shortcut is typed, not the global one (which a global keys assignment
    // would not type inside an application anyway).
    ProgramHome home(R"({"3-swipe-left": {"keys": "ctrl+shift+e"},
                         "app-profile:corvane-test-client": {},
                         "app-gesture:corvane-test-client:3-swipe-left": {"keys": "ctrl+shift+t"}})");
    const std::string recording = (projectFolder() / "tests/data/evdev/i2c-three-finger-swipe-left.events").string();
    auto program = startCorvane(home, recording);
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
    EXPECT_EQ(keyLines(*client), typed) << testing::PrintToString(client->printed()) << "\n"
                                        << testing::PrintToString(program->printed());
    // It ends cleanly when asked to, as at logout.
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
#endif
}

// On a wlroots compositor whose windows come through the foreign-toplevel list (sway here, its
// IPC set aside as on a compositor without one), the window manager's halves have no positions to
// work with: the program says so once, however often they are asked.
TEST(CorvaneOnWayland, WithoutPositionsAskedHalvesAreRefusedWithOneLine) {
#ifndef CORVANE_PROGRAM
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland display (run under scripts/with-wayland)";
    std::string why;
    auto connection = platform::host::WaylandConnection::open(why);
    ASSERT_TRUE(connection) << why;
    if (!connection->offered(platform::host::ForeignToplevelWindows::interfaceName))
        GTEST_SKIP() << "the compositor lists no windows to other programs";
    if (!connection->offered(platform::host::VirtualInputEvents::keyboardInterface))
        GTEST_SKIP() << "the compositor offers no virtual keyboard to give the seat a keyboard";
    platform::host::VirtualInputEvents seatKeyboard(connection, {});
    ASSERT_TRUE(seatKeyboard.available());
    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", "org.example.Notes"});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitForLine("keyboard enter")) << testing::PrintToString(client->printed());

    ProgramHome home(R"({"3-swipe-left": {"keys": "ctrl+opt+left"}})");
    TwoSwipes swipes;
    ASSERT_FALSE(swipes.file().empty());
    auto program = startCorvane(home, swipes.file(), {"SWAYSOCK=", "XDG_CURRENT_DESKTOP=wlroots"});
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->waitForLine("Other programs' windows: wlroots foreign-toplevel", 30))
        << testing::PrintToString(program->printed());
    const std::string refused = "wlroots foreign-toplevel does not let programs move windows";
    EXPECT_TRUE(program->waitForLine(refused, 30)) << testing::PrintToString(program->printed());
    // Both swipes ran their half.
    auto swipesSeen = [&] {
        return std::count(program->printed().begin(), program->printed().end(), "gesture: 3-swipe-left");
    };
    while (swipesSeen() < 2 && program->nextLine(30)) {
    }
    EXPECT_EQ(swipesSeen(), 2) << testing::PrintToString(program->printed());
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
    EXPECT_EQ(std::count(program->printed().begin(), program->printed().end(), refused), 1)
        << testing::PrintToString(program->printed());
#endif
}

} // namespace corvane
