// The program's window manager and its profiles on KDE Plasma's Wayland session: the applications
// come from our KWin script's window list, and corvane itself, its hot keys in KGlobalAccel, puts
// the focused window on the left half at ⌃⌥←.
#include "KWinTestSession.h"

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

using test::kwinSessionBus;
constexpr int kwinWait = test::kwinBound;

// Waits with the default bound and searches the program's lines from the first one, so a line
// printed before the call counts too.
bool programSaid(SessionProgram& program, const std::string& wanted) { return test::programPrinted(program, wanted); }

} // namespace

TEST(KWinCorvane, TheFrontmostApplicationFollowsTheFocusedWindow) {
    if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
    ensureQtApplication();
    platform::host::HostScheduler scheduler;
    platform::sim::TemporaryFolder entries;
    for (const char* id : {"org.example.Writer", "org.example.Reader"}) {
        // The file's stem is the app id its client is started with, and the same id is expected
        // back as the bundle identifier. The test starts the clients itself and launches nothing
        // from these entries.
        std::ofstream(entries.path() / (std::string(id) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=/bin/true\n";
    }
    // windowedClient returns once the client said it is ready, so the Reader is opened after the
    // Writer and is the one expected to have the focus first.
    auto writer = test::windowedClient("org.example.Writer", "Writer");
    auto reader = test::windowedClient("org.example.Reader", "Reader");
    ASSERT_TRUE(writer && reader);
    KWinWindows windows(kwinSessionBus(), scheduler, KWinWindows::Options{.script = test::kwinScript()});
    platform::LocalFiles files(entries.path());
    platform::LocalChildProcesses processes;
    // The workspace is given plain pointers to the windows, scheduler, files and processes. They
    // are declared above it so that they outlive it.
    platform::DesktopWindowsWorkspace workspace(
        platform::DesktopWindowsWorkspace::Options{.windows = &windows,
                                                   .applications = {.mainQueue = &scheduler,
                                                                    .files = &files,
                                                                    .processes = &processes,
                                                                    .entries = {.folders = {entries.path()}},
                                                                    .executableSearchPath = "/usr/bin:/bin",
                                                                    .launchTimeout = 10}});
    // Runs Qt's loop while asking again, because the script's window list arrives over the bus
    // some time after KWinWindows is made. No frontmost application yet counts as not there, not
    // as a failure.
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
    // Declared before the observation that writes to it by reference, so it is destroyed after it.
    std::vector<std::string> activated;
    auto observing = workspace.observeActivation([&](const platform::RunningApplication& application) {
        activated.push_back(application.bundleIdentifier.value_or(""));
    });
    // A true result is not taken as the focus having moved: the change is waited for below, both
    // in the workspace's answer and in what the observer heard.
    ASSERT_TRUE(workspace.activate(writer->pid(), false));
    EXPECT_TRUE(frontmostIs("org.example.Writer"));
    // Looks at the last activation heard, so other activations before the Writer's do no harm. The
    // list must be checked for emptiness first, as back() needs an element.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !activated.empty() && activated.back() == "org.example.Writer"; }, kwinWait))
        << testing::PrintToString(activated);
}

TEST(KWinCorvane, ControlOptionLeftPutsTheFocusedWindowOnTheLeftHalf) {
#ifndef CORVANE_PROGRAM
    // Without a built program the rest of the body is not compiled, as it needs the path in
    // CORVANE_PROGRAM.
    GTEST_SKIP() << "corvane is not built (CORVANE_BUILD_QT is off)";
#else
    if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
    ensureQtApplication();
    auto client = test::windowedClient("org.example.Snapped", "Snapped", true);
    ASSERT_TRUE(client);
    // The test presses the keys through KWin's fake input, as a user's keyboard would.
    test::FakeInputGrant grant([&] { client->nextLine(0.25); });
    // KWin's fake input has to be granted before the seat below is opened, and the grant stays in
    // scope for the clicks and keys posted later.
    ASSERT_TRUE(grant.granted());
    std::string why;
    // Null when fake input is not available or the client got no keyboard focus; opening the
    // connection can leave its reason in `why`.
    auto seat = test::kwinSeatFocusing(*client, why);
    ASSERT_TRUE(seat) << why << testing::PrintToString(client->printed());

    platform::sim::TemporaryFolder home;
    // The program gets this folder as its home and its configuration folder, so it runs with an
    // empty JSON configuration and not with that of the user running the tests.
    std::filesystem::create_directories(home.path() / ".config/Quillmont");
    std::ofstream(home.path() / ".config/Quillmont/config.json") << "{}";
    // The caller's sanitizer options are kept and one is added after a colon: \"detect_leaks=0\"
    // becomes \"detect_leaks=0:fast_unwind_on_malloc=0\". An unset variable counts as empty text,
    // since a std::string cannot be made from null.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    auto program = SessionProgram::start({CORVANE_PROGRAM}, {"HOME=" + home.path().string(),
                                                             "XDG_CONFIG_HOME=" + (home.path() / ".config").string(),
                                                             "QT_QPA_PLATFORM=wayland",
                                                             "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                                                 ":fast_unwind_on_malloc=0"});
    ASSERT_TRUE(program);
    // The two lines show which routes the program chose. They are expectations, so the test goes
    // on to the keys even when one is missing.
    EXPECT_TRUE(programSaid(*program, "Other programs' windows: KWin")) << testing::PrintToString(program->printed());
    EXPECT_TRUE(programSaid(*program, "Hot keys: KDE's global shortcuts (KGlobalAccel)"))
        << testing::PrintToString(program->printed());
    // Its window manager's ⌃⌥← (Qt's Control+Alt+Left) is KGlobalAccel's once it took it.
    auto bus = kwinSessionBus();
    // The two modifier bits and the key's code do not overlap, so joining them gives 0x0D000012,
    // the single number KGlobalAccel lists for the shortcut. It fits a signed 32-bit integer.
    constexpr std::int32_t controlAltLeft = 0x04000000 | 0x08000000 | 0x01000012;
    // The shortcut is awaited before it is pressed; pressed earlier, it would go to the focused
    // window as ordinary keys. No answer from KGlobalAccel counts as not yet registered, and the
    // question is put again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto infos = test::componentShortcuts(*bus, "corvane");
            return infos && std::any_of(infos->begin(), infos->end(), [&](const test::ShortcutInfo& info) {
                       return std::find(info.keys.begin(), info.keys.end(), controlAltLeft) != info.keys.end();
                   });
        },
        kwinWait))
        << testing::PrintToString(program->printed());

    // Without a tray the program opens its settings window, which takes the focus (KWin places it
    // over most of the client): a click on the strip of the client it leaves gives the focus back.
    const auto before = client->printed().size();
    // The pointer has to be over the client before the button goes down, so the moves come first.
    // All four events use the same point, which makes the press and release one click there.
    for (auto type : {platform::MouseEventType::mouseMoved, platform::MouseEventType::mouseMoved,
                      platform::MouseEventType::leftMouseDown, platform::MouseEventType::leftMouseUp}) {
        seat->post(*seat->createMouseEvent(std::nullopt, type, {325, 400}, platform::MouseButton::left),
                   platform::EventTarget::hidEventTap());
    }
    // Searching from `before` matters: the client already printed this line when the seat first
    // gave it the focus, and that old line would end the wait at once.
    ASSERT_TRUE(test::programPrinted(*client, "keyboard enter", before)) << testing::PrintToString(client->printed());

    const auto combo = parseKeyCombo("ctrl+opt+left");
    ASSERT_TRUE(combo);
    platform::ManualScheduler keyScheduler;
    // The keys go through the test's seat to KWin, not to the program directly, so the whole path
    // from shortcut to moved window is covered.
    KeyPoster(*seat, keyScheduler).postPlain(*combo);
    // The left half of the 1280×800 output, less the window manager's gap around windows and half
    // of it between them: the client is given its size, then the program ends.
    const double gap = WindowManager::defaultGap;
    // With a gap of 8, for example, the width is 640 - 8 - 4 = 628 and the height 800 - 16 = 784,
    // placed at 8,8; the client would then print \"size 628x784\".
    const Rect leftHalf{gap, gap, 640 - gap - gap / 2, 800 - 2 * gap};
    // The client prints whole numbers, so the cast drops any fraction that half a gap leaves in
    // the width.
    const std::string size = "size " + std::to_string(static_cast<int>(leftHalf.size.width)) + "x" +
                             std::to_string(static_cast<int>(leftHalf.size.height));
    EXPECT_TRUE(programSaid(*client, size))
        << testing::PrintToString(client->printed()) << testing::PrintToString(program->printed());
    // A zero exit status is part of the test: the program must end in good order after being asked
    // to stop.
    EXPECT_EQ(program->stop(), 0) << testing::PrintToString(program->printed());
    // And its place, as KWin tells it once the program is gone.
    platform::host::HostScheduler scheduler;
    KWinWindows windows(bus, scheduler, KWinWindows::Options{.script = test::kwinScript()});
    // A new KWinWindows starts without a list, so the client's window is awaited before its frame
    // is compared. Without this wait the loop below could find no window and check nothing.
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
