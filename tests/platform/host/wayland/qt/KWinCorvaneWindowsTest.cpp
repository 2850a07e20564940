// The program's window manager and its profiles on KDE Plasma's Wayland session: the applications
// come from our KWin script's window list, and corvane itself, its hot keys in KGlobalAccel, puts
// the focused window on the left half at ⌃⌥←.
#include "platform/host/wayland/SessionProgram.h"
#include "platform/host/wayland/WaylandSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/DesktopWindowsWorkspace.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/host/HostScheduler.h"
#include "platform/host/dbus/AsyncBus.h"
#include "platform/host/kwin/KWinWindows.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/ProjectFiles.h"
#include "support/QtApplication.h"

#include <QTest>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::AsyncBus;
using platform::host::KWinWindows;

constexpr int kwinWait = 20000;

std::shared_ptr<AsyncBus> kwinSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return std::make_shared<AsyncBus>(std::string(address ? address : ""));
}

std::filesystem::path builtKWinScript() { return projectFolder() / "resources/kwin/corvane-windows.js"; }

std::unique_ptr<SessionProgram> windowedClient(const std::string& appId, bool sizes = false) {
    std::vector<std::string> arguments{CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", appId, "--title", appId};
    if (sizes) arguments.emplace_back("--sizes");
    auto client = SessionProgram::start(arguments);
    if (client && !client->waitForLine("ready")) return nullptr;
    return client;
}

// Runs the Qt loop while reading the program's lines, until it printed `wanted`.
bool programSaid(SessionProgram& program, const std::string& wanted, int milliseconds = kwinWait) {
    return QTest::qWaitFor(
        [&] {
            program.nextLine(0.02);
            const auto& printed = program.printed();
            return std::find(printed.begin(), printed.end(), wanted) != printed.end();
        },
        milliseconds);
}

// The Qt key codes of the shortcuts KGlobalAccel holds for a component.
std::vector<std::int32_t> componentKeys(AsyncBus& bus, const std::string& component) {
    std::vector<std::int32_t> keys;
    bool answered = false;
    bus.call({"org.kde.kglobalaccel", "/component/" + component, "org.kde.kglobalaccel.Component", "allShortcutInfos"},
             nullptr, 5, [&](Result<sd_bus_message*> reply) {
                 answered = true;
                 if (!reply || sd_bus_message_enter_container(*reply, 'a', "(ssssssaiai)") < 0) return;
                 while (sd_bus_message_enter_container(*reply, 'r', "ssssssaiai") > 0) {
                     for (int skipped = 0; skipped < 6; ++skipped) sd_bus_message_skip(*reply, "s");
                     sd_bus_message_enter_container(*reply, 'a', "i");
                     std::int32_t key = 0;
                     while (sd_bus_message_read(*reply, "i", &key) > 0) keys.push_back(key);
                     sd_bus_message_exit_container(*reply);
                     sd_bus_message_skip(*reply, "ai");
                     sd_bus_message_exit_container(*reply);
                 }
             });
    if (!QTest::qWaitFor([&] { return answered; }, kwinWait)) return {};
    return keys;
}

} // namespace

TEST(KWinCorvane, TheFrontmostApplicationFollowsTheFocusedWindow) {
    if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
    ensureQtApplication();
    platform::host::HostScheduler scheduler;
    platform::sim::TemporaryFolder entries;
    for (const char* id : {"org.example.Writer", "org.example.Reader"}) {
        std::ofstream(entries.path() / (std::string(id) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=/bin/true\n";
    }
    auto writer = windowedClient("org.example.Writer");
    auto reader = windowedClient("org.example.Reader");
    ASSERT_TRUE(writer && reader);
    KWinWindows windows(kwinSessionBus(), scheduler, KWinWindows::Options{.script = builtKWinScript()});
    platform::LocalFiles files(entries.path());
    platform::LocalChildProcesses processes;
    platform::DesktopWindowsWorkspace workspace(
        platform::DesktopWindowsWorkspace::Options{.windows = &windows,
                                                   .applications = {.mainQueue = &scheduler,
                                                                    .files = &files,
                                                                    .processes = &processes,
                                                                    .entries = {.folders = {entries.path()}},
                                                                    .executableSearchPath = "/usr/bin:/bin",
                                                                    .launchTimeout = 10}});
    auto frontmostIs = [&](const std::string& id) {
        return QTest::qWaitFor(
            [&] {
                auto frontmost = workspace.frontmostApplication();
                return frontmost && frontmost->bundleIdentifier == id;
            },
            kwinWait);
    };
    ASSERT_TRUE(frontmostIs("org.example.Reader")) << windows.unavailableReason();
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, reader->pid());
    std::vector<std::string> activated;
    auto observing = workspace.observeActivation([&](const platform::RunningApplication& application) {
        activated.push_back(application.bundleIdentifier.value_or(""));
    });
    ASSERT_TRUE(workspace.activate(writer->pid(), false));
    EXPECT_TRUE(frontmostIs("org.example.Writer"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !activated.empty() && activated.back() == "org.example.Writer"; }, kwinWait))
        << testing::PrintToString(activated);
}

TEST(KWinCorvane, ControlOptionLeftPutsTheFocusedWindowOnTheLeftHalf) {
#ifndef CORVANE_PROGRAM
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
    ensureQtApplication();
    auto client = windowedClient("org.example.Snapped", true);
    ASSERT_TRUE(client);
    // The test presses the keys through KWin's fake input, as a user's keyboard would.
    test::FakeInputGrant grant([&] { client->nextLine(0.25); });
    ASSERT_TRUE(grant.granted());
    std::string why;
    platform::host::WaylandEvents seat(std::make_unique<platform::host::KWinFakeInput>(
                                           platform::host::WaylandConnection::open(why, std::nullopt,
                                                                                   test::kwinAnswerSeconds)),
                                       nullptr);
    ASSERT_TRUE(seat.available()) << why;
    test::tapKey(seat, test::shiftKey);
    ASSERT_TRUE(programSaid(*client, "keyboard enter")) << testing::PrintToString(client->printed());

    platform::sim::TemporaryFolder home;
    std::filesystem::create_directories(home.path() / ".config/Quillmont");
    std::ofstream(home.path() / ".config/Quillmont/config.json") << "{}";
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto program = SessionProgram::start({CORVANE_PROGRAM}, {"HOME=" + home.path().string(),
                                                             "XDG_CONFIG_HOME=" + (home.path() / ".config").string(),
                                                             "QT_QPA_PLATFORM=wayland",
                                                             "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                                                 ":fast_unwind_on_malloc=0"});
    ASSERT_TRUE(program);
    EXPECT_TRUE(programSaid(*program, "Other programs' windows: KWin")) << testing::PrintToString(program->printed());
    EXPECT_TRUE(programSaid(*program, "Hot keys: KDE's global shortcuts (KGlobalAccel)"))
        << testing::PrintToString(program->printed());
    // Its window manager's ⌃⌥← (Qt's Control+Alt+Left) is KGlobalAccel's once it took it.
    auto bus = kwinSessionBus();
    constexpr std::int32_t controlAltLeft = 0x04000000 | 0x08000000 | 0x01000012;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto keys = componentKeys(*bus, "corvane");
            return std::find(keys.begin(), keys.end(), controlAltLeft) != keys.end();
        },
        kwinWait))
        << testing::PrintToString(program->printed());

    // Without a tray the program opens its settings window, which takes the focus (KWin places it
    // over most of the client): a click on the strip of the client it leaves gives the focus back.
    const auto before = client->printed().size();
    for (auto type : {platform::MouseEventType::mouseMoved, platform::MouseEventType::mouseMoved,
                      platform::MouseEventType::leftMouseDown, platform::MouseEventType::leftMouseUp}) {
        seat.post(*seat.createMouseEvent(std::nullopt, type, {325, 400}, platform::MouseButton::left),
                  platform::EventTarget::hidEventTap());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            client->nextLine(0.02);
            const auto& printed = client->printed();
            return std::find(printed.begin() + static_cast<std::ptrdiff_t>(before), printed.end(), "keyboard enter") !=
                   printed.end();
        },
        kwinWait))
        << testing::PrintToString(client->printed());

    const auto combo = parseKeyCombo("ctrl+opt+left");
    ASSERT_TRUE(combo);
    platform::ManualScheduler keyScheduler;
    KeyPoster(seat, keyScheduler).postPlain(*combo);
    // The left half of the 1280×800 output, less the window manager's gap around windows and half
    // of it between them: the client is given its size, then the program ends.
    const double gap = WindowManager::defaultGap;
    const Rect leftHalf{gap, gap, 640 - gap - gap / 2, 800 - 2 * gap};
    const std::string size = "size " + std::to_string(static_cast<int>(leftHalf.size.width)) + "x" +
                             std::to_string(static_cast<int>(leftHalf.size.height));
    EXPECT_TRUE(programSaid(*client, size))
        << testing::PrintToString(client->printed()) << testing::PrintToString(program->printed());
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
    // And its place, as KWin tells it once the program is gone.
    platform::host::HostScheduler scheduler;
    KWinWindows windows(bus, scheduler, KWinWindows::Options{.script = builtKWinScript()});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto list = windows.windows();
            return std::any_of(list.begin(), list.end(),
                               [](const auto& window) { return window.appId == "org.example.Snapped"; });
        },
        kwinWait));
    for (const auto& window : windows.windows()) {
        if (window.appId == "org.example.Snapped") {
            EXPECT_EQ(window.frame, leftHalf);
        }
    }
#endif
}

} // namespace corvane
