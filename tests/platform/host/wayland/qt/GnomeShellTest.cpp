// Other programs' windows and global hot keys on GNOME, through Corvane's GNOME Shell extension in
// a headless GNOME Shell (scripts/with-wayland --compositor gnome-shell installs and turns it on).
// Under another compositor these tests skip.
#include "platform/host/wayland/SessionProgram.h"
#include "platform/host/wayland/WaylandSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/RemoteDesktopRoute.h"
#include "platform/host/gnome/GnomeShellBus.h"
#include "platform/host/gnome/GnomeShellHotKeys.h"
#include "platform/host/gnome/GnomeShellWindows.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "support/QtApplication.h"
#include "support/QtLoopWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::HotKeyService;
using platform::host::GnomeShellBus;
using platform::host::GnomeShellHotKeys;
using platform::host::GnomeShellWindows;

// Whether the shell has placed the window: GNOME puts a new window in the middle of the work area,
// not where it had it before it was shown (at the origin, or without a size). A frame set before
// that is the shell's to replace.
bool placed(const DesktopWindow& window) {
    return window.frame && (window.frame->origin.x != 0 || window.frame->origin.y != 0);
}

std::optional<DesktopWindow> windowOf(const std::vector<DesktopWindow>& windows, const std::string& appId) {
    for (const auto& window : windows) {
        if (window.appId == appId) return window;
    }
    return std::nullopt;
}

class GnomeShellTest : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        auto* session = QDBusConnection::sessionBus().interface();
        if (test::currentDesktop() != "GNOME" || !session ||
            !session->isServiceRegistered(GnomeShellBus::shellName).value()) {
            GTEST_SKIP() << "run under scripts/with-wayland --compositor gnome-shell";
        }
        bus = std::make_shared<GnomeShellBus>();
    }

    // Starts one of the tests' clients as a window the shell places, and waits until it is up.
    std::unique_ptr<SessionProgram> startClient(const std::string& appId, const std::string& title) {
        auto client = SessionProgram::start(
            {CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", appId, "--title", title});
        EXPECT_TRUE(client && client->waitForLine("ready")) << appId << " is up";
        return client;
    }

    // Waits until the route lists the window of `appId` and `holds` is true of it.
    std::optional<DesktopWindow> listed(GnomeShellWindows& windows, const std::string& appId,
                                        const std::function<bool(const DesktopWindow&)>& holds = nullptr) {
        std::optional<DesktopWindow> found;
        runQtLoopUntil(
            [&] {
                const auto window = windowOf(windows.windows(), appId);
                if (window && (!holds || holds(*window))) found = window;
                return found.has_value();
            },
            10000);
        return found;
    }

    // Types the key combination through GNOME's own remote desktop, as the program posts keys on
    // GNOME; a failure to post is in `said`.
    void typeKey(const KeyCombo& combo) {
        if (!events) {
            events = std::make_unique<platform::host::WaylandEvents>(
                std::make_unique<platform::host::RemoteDesktopRoute>(
                    std::vector{platform::host::RemoteDesktopRoute::Service::mutter},
                    platform::host::RemoteDesktopRoute::Tokens{}),
                [this](std::string_view line) { said.emplace_back(line); });
        }
        ASSERT_TRUE(events->available());
        KeyPoster(*events, scheduler).postPlain(combo);
    }

    // Turns one of the shell's extensions on or off as `gnome-extensions` does; whether the shell
    // did.
    bool turn(const char* method, const std::string& uuid) {
        auto call = QDBusMessage::createMethodCall(GnomeShellBus::shellName, QStringLiteral("/org/gnome/Shell"),
                                                   QStringLiteral("org.gnome.Shell.Extensions"), method);
        call << QString::fromStdString(uuid);
        const auto reply = QDBusConnection::sessionBus().call(call);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    // Counts the presses the hot keys' handler hears; whether it was installed.
    static bool countPresses(GnomeShellHotKeys& hotKeys, int& pressed) {
        return hotKeys
            .installHandler([&pressed](const platform::HotKeyID&) {
                ++pressed;
                return HotKeyService::noErr;
            })
            .has_value();
    }

    std::shared_ptr<GnomeShellBus> bus;
    std::unique_ptr<platform::host::WaylandEvents> events;
    std::vector<std::string> said;
    platform::ManualScheduler scheduler;
};

} // namespace

TEST_F(GnomeShellTest, TheWindowListNamesEachClientWithItsApplicationTitleAndProcess) {
    GnomeShellWindows windows(bus);
    auto first = startClient("corvane-gnome-first", "First window");
    auto second = startClient("corvane-gnome-second", "Second window");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.available(); }, 10000)) << windows.unavailableReason();
    EXPECT_EQ(windows.unavailableReason(), "");
    const auto one = listed(windows, "corvane-gnome-first", placed);
    const auto two = listed(windows, "corvane-gnome-second", placed);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->title, "First window");
    EXPECT_EQ(two->title, "Second window");
    EXPECT_EQ(one->pid, first->pid());
    EXPECT_EQ(two->pid, second->pid());
    EXPECT_TRUE(one->processConfirmed && two->processConfirmed);
    EXPECT_TRUE(one->normal && two->normal);
    EXPECT_NE(one->id, two->id);
    ASSERT_TRUE(one->frame && two->frame);
    EXPECT_EQ(one->frame->size.width, 640);
    EXPECT_EQ(one->frame->size.height, 480);
    // Front to back: the one raised last comes first.
    ASSERT_TRUE(windows.raise(one->id));
    ASSERT_TRUE(
        runQtLoopUntil([&] { return !windows.windows().empty() && windows.windows().front().id == one->id; }, 10000));
    ASSERT_TRUE(windows.raise(two->id));
    EXPECT_TRUE(runQtLoopUntil([&] { return windows.windows().front().id == two->id; }, 10000));
}

TEST_F(GnomeShellTest, TheFocusMovingToAnotherWindowIsHeard) {
    GnomeShellWindows windows(bus);
    auto first = startClient("corvane-gnome-focus-a", "A");
    auto second = startClient("corvane-gnome-focus-b", "B");
    ASSERT_TRUE(first && second);
    const auto a = listed(windows, "corvane-gnome-focus-a", placed);
    const auto b = listed(windows, "corvane-gnome-focus-b", placed);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(windows.activate(b->id));
    ASSERT_TRUE(listed(windows, "corvane-gnome-focus-b", [](const DesktopWindow& window) { return window.focused; }));
    int told = 0;
    auto subscription = windows.observeChanges([&] { ++told; });
    ASSERT_TRUE(windows.activate(a->id));
    EXPECT_TRUE(listed(windows, "corvane-gnome-focus-a", [](const DesktopWindow& window) { return window.focused; }))
        << "the focus came to the window activated";
    EXPECT_GT(told, 0);
    EXPECT_FALSE(windowOf(windows.windows(), "corvane-gnome-focus-b")->focused);
}

TEST_F(GnomeShellTest, ASetFrameMovesAndSizesTheWindowExactly) {
    GnomeShellWindows windows(bus);
    auto client = startClient("corvane-gnome-frame", "Frame");
    ASSERT_TRUE(client);
    // Once placed and focused: the shell sends the new window its focus in a configure of its own,
    // which is not to cross the one that moves it.
    const auto window = listed(windows, "corvane-gnome-frame",
                               [](const DesktopWindow& each) { return placed(each) && each.focused; });
    ASSERT_TRUE(window);
    const Rect wanted(100, 150, 500, 300);
    ASSERT_TRUE(windows.setFrame(window->id, wanted));
    const auto moved = listed(windows, "corvane-gnome-frame",
                              [&](const DesktopWindow& each) { return each.frame == wanted; });
    const auto now = windowOf(windows.windows(), "corvane-gnome-frame");
    ASSERT_TRUE(now && now->frame);
    EXPECT_TRUE(moved) << "now at " << now->frame->origin.x << "," << now->frame->origin.y << " "
                       << now->frame->size.width << "\u00d7" << now->frame->size.height;
    EXPECT_FALSE(windows.setFrame(0, wanted)) << "no window has the number 0";
}

TEST_F(GnomeShellTest, TheWorkAreaLeavesOutTheTopBarOfTheMonitorNamedByItsConnector) {
    GnomeShellWindows windows(bus);
    auto client = startClient("corvane-gnome-monitor", "Monitor");
    ASSERT_TRUE(client);
    // Named as the screens port names it (the Wayland output's name, the connector).
    ASSERT_TRUE(runQtLoopUntil([&] { return !windows.outputs().empty() && !windows.outputs()[0].name.empty(); }, 10000))
        << windows.unavailableReason();
    const auto outputs = windows.outputs();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].name, "Meta-0") << "headless GNOME Shell's virtual monitor";
    const auto window = listed(windows, "corvane-gnome-monitor",
                               [](const DesktopWindow& each) { return !each.output.empty(); });
    ASSERT_TRUE(window);
    EXPECT_EQ(window->output, "Meta-0");
    EXPECT_EQ(outputs[0].frame, Rect(0, 0, 1280, 800));
    // The top bar takes a strip at the top; the rest is the windows'.
    EXPECT_EQ(outputs[0].usable.origin.x, 0);
    EXPECT_GT(outputs[0].usable.origin.y, 0);
    EXPECT_EQ(outputs[0].usable.size.width, 1280);
    EXPECT_EQ(outputs[0].usable.origin.y + outputs[0].usable.size.height, 800);
}

TEST_F(GnomeShellTest, AHotKeyPressedReachesTheHandlerAndAKeyGnomeBindsIsRefused) {
    GnomeShellHotKeys hotKeys(bus);
    std::vector<platform::HotKeyID> pressed;
    ASSERT_TRUE(hotKeys.installHandler([&](const platform::HotKeyID& hotKey) {
        pressed.push_back(hotKey);
        return HotKeyService::noErr;
    }));
    const auto k = parseKeyCombo("ctrl+opt+k");
    ASSERT_TRUE(k);
    const std::uint32_t controlOption = HotKeyService::controlKey | HotKeyService::optionKey;
    const platform::HotKeyID wanted{0x436f7276, 7};
    const auto registration = hotKeys.registerHotKey(k->keyCode, controlOption, wanted);
    ASSERT_EQ(registration.status, HotKeyService::noErr);

    // GNOME switches workspaces with Control+Alt+Left itself: the shell refuses it, and registering
    // it again says so at once.
    std::vector<platform::HotKeyID> refused;
    auto refusals = hotKeys.observeRefusals(
        [&](platform::HotKeyID hotKey, const std::string&) { refused.push_back(hotKey); });
    const platform::HotKeyID left{0x436f7276, 8};
    ASSERT_EQ(hotKeys.registerHotKey(KeyCombo::leftArrowKey, controlOption, left).status, HotKeyService::noErr);
    ASSERT_TRUE(runQtLoopUntil([&] { return !refused.empty(); }, 10000));
    EXPECT_EQ(refused, std::vector{left});
    EXPECT_EQ(hotKeys.registerHotKey(KeyCombo::leftArrowKey, controlOption, left).status,
              HotKeyService::eventHotKeyExistsErr);

    auto client = startClient("corvane-gnome-keys", "Keys");
    ASSERT_TRUE(client);
    typeKey(*k);
    ASSERT_TRUE(runQtLoopUntil([&] { return !pressed.empty() || !said.empty(); }, 10000)) << "the hot key was heard";
    ASSERT_TRUE(said.empty()) << said.front();
    EXPECT_EQ(pressed, std::vector{wanted});

    // Unregistered once; then it is not known.
    EXPECT_EQ(hotKeys.unregisterHotKey(*registration.ref), HotKeyService::noErr);
    EXPECT_EQ(hotKeys.unregisterHotKey(*registration.ref), HotKeyService::eventHotKeyInvalidErr);
}

TEST_F(GnomeShellTest, TheExtensionTurnedOffAndOnAgainIsFollowedWithItsHotKeys) {
    GnomeShellWindows windows(bus);
    GnomeShellHotKeys hotKeys(bus);
    int pressed = 0;
    ASSERT_TRUE(countPresses(hotKeys, pressed));
    const auto m = parseKeyCombo("ctrl+opt+m");
    ASSERT_TRUE(m);
    ASSERT_EQ(hotKeys.registerHotKey(m->keyCode, HotKeyService::controlKey | HotKeyService::optionKey, {1, 3}).status,
              HotKeyService::noErr);
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.available() && bus->shellMajorVersion(); }, 10000));
    const std::string uuid = *bus->shellMajorVersion() < 45 ? GnomeShellBus::olderShellExtensionUuid
                                                            : GnomeShellBus::extensionUuid;

    ASSERT_TRUE(turn("DisableExtension", uuid));
    EXPECT_TRUE(runQtLoopUntil([&] { return !windows.available(); }, 10000)) << "turned off, it is missed";
    EXPECT_EQ(windows.unavailableReason(),
              "Turn on Corvane\u2019s GNOME Shell extension: gnome-extensions enable " + uuid);

    ASSERT_TRUE(turn("EnableExtension", uuid));
    EXPECT_TRUE(runQtLoopUntil([&] { return windows.available(); }, 10000)) << "turned on, it answers again";
    auto client = startClient("corvane-gnome-again", "Again");
    ASSERT_TRUE(client);
    typeKey(*m);
    EXPECT_TRUE(runQtLoopUntil([&] { return pressed > 0 || !said.empty(); }, 10000)) << "the hot key was grabbed again";
    EXPECT_TRUE(said.empty());
}

TEST_F(GnomeShellTest, APressSentByAnotherProgramOnTheBusIsNotBelieved) {
    GnomeShellHotKeys hotKeys(bus);
    int pressed = 0;
    ASSERT_TRUE(countPresses(hotKeys, pressed));
    const auto k = parseKeyCombo("ctrl+opt+shift+j");
    ASSERT_TRUE(k);
    ASSERT_EQ(hotKeys
                  .registerHotKey(k->keyCode,
                                  HotKeyService::controlKey | HotKeyService::optionKey | HotKeyService::shiftKey,
                                  {1, 1})
                  .status,
              HotKeyService::noErr);
    // Another connection (this test's) sends the extension's signal for every small action number,
    // the one the shell gave among them.
    for (unsigned action = 0; action < 512; ++action) {
        auto signal = QDBusMessage::createSignal(GnomeShellBus::objectPath, GnomeShellBus::interfaceName,
                                                 "AcceleratorActivated");
        signal << action;
        ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
    }
    runQtLoopUntil([] { return false; }, 1000);
    EXPECT_EQ(pressed, 0);
}

} // namespace corvane
