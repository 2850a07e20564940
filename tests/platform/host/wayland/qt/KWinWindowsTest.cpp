// Other programs' windows and global shortcuts on KDE Plasma: our KWin script, loaded into the
// KWin that scripts/with-wayland --compositor kwin starts, reports the tests' own clients and
// carries out the requests; KGlobalAccel (in that KWin) hands a shortcut's press to us.
#include "KWinTestSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/HostScheduler.h"
#include "platform/host/dbus/AsyncBus.h"
#include "platform/host/kwin/KGlobalAccelHotKeys.h"
#include "platform/host/kwin/KWinWindows.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "support/ProjectFiles.h"
#include "support/QtApplication.h"

#include <QTest>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::host::AsyncBus;
using platform::host::KGlobalAccelHotKeys;
using platform::host::KWinWindows;

using test::kwinBound;
using test::kwinScript;
using test::kwinSessionBus;

// Null when the client does not come up, so tests assert the pointer before using it. It is
// started without the option that prints sizes; these tests read frames from KWin's list.
std::unique_ptr<SessionProgram> startClient(const std::string& appId, const std::string& title) {
    return test::windowedClient(appId, title);
}

// Shared ground for the window tests: a scheduler, a bus connection and the window route. Clients
// are usually started first, then startWindows() makes the route, and results are polled through
// waitForWindow, since requests are carried out by the script in KWin at a later moment.
class KWinWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test meets the null scheduler
        // and bus left behind.
        if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
        ensureQtApplication();
        scheduler = std::make_unique<platform::host::HostScheduler>();
        bus = kwinSessionBus();
    }

    // Returns nothing because ASSERT_TRUE leaves by a plain return. Calling it again replaces the
    // earlier route.
    void startWindows(double idleAnswerSeconds = 20) {
        windows = std::make_unique<KWinWindows>(bus, *scheduler,
                                                KWinWindows::Options{.script = kwinScript(),
                                                                     .idleAnswerSeconds = idleAnswerSeconds},
                                                [this](std::string_view line) { said.emplace_back(line); });
        // Available means the route is ready, not that a given client is listed yet; tests wait
        // for their windows separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows->available(); }, kwinBound))
            << windows->unavailableReason() << testing::PrintToString(said);
    }

    // Gives a copy, so the result stays usable when a later report changes the list. With several
    // windows of one app id it is the first listed; with none it is empty.
    std::optional<DesktopWindow> windowOf(const std::string& appId) {
        for (const auto& window : windows->windows()) {
            if (window.appId == appId) return window;
        }
        return std::nullopt;
    }

    // Waits until the window of `appId` is there and `holds` of it.
    bool waitForWindow(const std::string& appId, const std::function<bool(const DesktopWindow&)>& holds) {
        // The window is looked up afresh at each try, because reports arrive only while Qt's loop
        // runs. A missing window just means another try until the bound passes.
        return QTest::qWaitFor(
            [&] {
                auto window = windowOf(appId);
                return window && holds(*window);
            },
            kwinBound);
    }

    // Declared before `windows`, which is given a reference to it, so it is destroyed later than
    // the route.
    std::unique_ptr<platform::host::HostScheduler> scheduler;
    std::shared_ptr<AsyncBus> bus;
    std::unique_ptr<KWinWindows> windows;
    std::vector<std::string> said;
};

} // namespace

TEST_F(KWinWindowsTest, TheScriptListsEachClientWithItsAppIdTitleProcessAndFrame) {
    auto first = startClient("org.example.First", "First window");
    auto second = startClient("org.example.Second", "Second window");
    ASSERT_TRUE(first && second);
    startWindows();
    // The second client was opened last, so a list that has it is expected to have the first as
    // well; both are still asserted before use.
    ASSERT_TRUE(waitForWindow("org.example.Second", [](const DesktopWindow&) { return true; }));
    const auto one = windowOf("org.example.First");
    const auto two = windowOf("org.example.Second");
    ASSERT_TRUE(one && two) << testing::PrintToString(windows->windows().size());
    EXPECT_EQ(one->title, "First window");
    EXPECT_EQ(two->title, "Second window");
    EXPECT_EQ(one->pid, first->pid());
    EXPECT_EQ(two->pid, second->pid());
    EXPECT_TRUE(one->processConfirmed);
    EXPECT_TRUE(one->normal);
    EXPECT_NE(one->id, two->id);
    // The frame is optional, so it is asserted before its size is read.
    ASSERT_TRUE(one->frame);
    EXPECT_EQ(one->frame->size.width, 640);
    EXPECT_EQ(one->frame->size.height, 480);
    // The one opened last has the focus and is in front.
    EXPECT_TRUE(two->focused);
    EXPECT_FALSE(one->focused);
    // The list runs from front to back, so its first entry is the topmost window.
    EXPECT_EQ(windows->windows().front().appId, "org.example.Second");
    // KWin's virtual output, without panels: all of it is usable.
    ASSERT_EQ(windows->outputs().size(), 1u);
    EXPECT_EQ(windows->outputs()[0].frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(windows->outputs()[0].usable, (Rect{0, 0, 1280, 800}));
    // The abilities are bit flags: masking leaves only the stacking ones, so other abilities the
    // route reports do not disturb the comparison.
    EXPECT_EQ(windows->abilities() & platform::DesktopWindows::Ability::stacking,
              platform::DesktopWindows::Ability::stacking);
    // Asked again, the script answers with the whole list.
    int heard = 0;
    // Observed only now, after the first list came, so that list's changes are not counted.
    // Nothing is done to the windows from here on; the wait ends with a change heard after
    // refresh().
    auto observing = windows->observeChanges([&] { ++heard; });
    windows->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard > 0; }, kwinBound));
    EXPECT_TRUE(windowOf("org.example.First") && windowOf("org.example.Second"));
}

TEST_F(KWinWindowsTest, AFocusChangeIsHeardAndActivatingBringsTheWindowToTheFront) {
    auto first = startClient("org.example.First", "First");
    auto second = startClient("org.example.Second", "Second");
    ASSERT_TRUE(first && second);
    startWindows();
    // The second window must have the focus first; otherwise a focused first window later would
    // not prove that activating it did anything.
    ASSERT_TRUE(waitForWindow("org.example.Second", [](const DesktopWindow& window) { return window.focused; }));
    int heard = 0;
    // The observer counts into a local, which is declared before it and so outlives it.
    auto observing = windows->observeChanges([&] { ++heard; });
    ASSERT_TRUE(windows->activate(windowOf("org.example.First")->id));
    ASSERT_TRUE(waitForWindow("org.example.First", [](const DesktopWindow& window) { return window.focused; }));
    EXPECT_GT(heard, 0);
    // Focus belongs to one window at a time, so the list that shows the first as focused must show
    // the second without it.
    EXPECT_FALSE(windowOf("org.example.Second")->focused);
    // The order is awaited apart from the focus, since a report with the new focus need not yet
    // have the new stacking.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows->windows().front().appId == "org.example.First"; }, kwinBound));
}

TEST_F(KWinWindowsTest, SetFrameMovesAndSizesTheClientExactly) {
    auto client = startClient("org.example.Moved", "Moved");
    ASSERT_TRUE(client);
    startWindows();
    ASSERT_TRUE(waitForWindow("org.example.Moved", [](const DesktopWindow&) { return true; }));
    // Differs from the 640×480 the client opens with in both width and height, and is off the
    // corner, so position and size are both put to the test.
    const Rect wanted{100, 50, 400, 300};
    ASSERT_TRUE(windows->setFrame(windowOf("org.example.Moved")->id, wanted));
    // The whole frame is compared, so a window that has moved but not yet been resized does not
    // end the wait. An empty frame equals no rectangle.
    EXPECT_TRUE(waitForWindow("org.example.Moved", [&](const DesktopWindow& window) { return window.frame == wanted; }))
        << testing::PrintToString(windowOf("org.example.Moved")->frame->size.width);
    // A second request moves the window back to the corner and makes it taller than before. There
    // is no gap here, unlike in the window manager's left half, because setFrame is given the
    // exact frame.
    const Rect leftHalf{0, 0, 640, 800};
    ASSERT_TRUE(windows->setFrame(windowOf("org.example.Moved")->id, leftHalf));
    EXPECT_TRUE(
        waitForWindow("org.example.Moved", [&](const DesktopWindow& window) { return window.frame == leftHalf; }));
}

TEST_F(KWinWindowsTest, RequestsStillReachTheScriptAfterItsWaitingCallsWereAnsweredIdle) {
    auto client = startClient("org.example.Idle", "Idle");
    ASSERT_TRUE(client);
    // At 0.05 s, four idle answers one after another take about 0.2 s. At the default of 20 s they
    // would take 80 s, far past the 20 s bound of the wait below.
    startWindows(0.05);
    ASSERT_TRUE(waitForWindow("org.example.Idle", [](const DesktopWindow&) { return true; }));
    // Several of the script's calls come and are answered with nothing meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->answeredCalls() >= 4; }, kwinBound));
    // Sent after those idle answers, so it can only arrive if the script went on calling after
    // getting nothing.
    const Rect wanted{30, 40, 320, 240};
    ASSERT_TRUE(windows->setFrame(windowOf("org.example.Idle")->id, wanted));
    EXPECT_TRUE(waitForWindow("org.example.Idle", [&](const DesktopWindow& window) { return window.frame == wanted; }));
}

TEST_F(KWinWindowsTest, AWindowIsMinimisedAndRestoredAndGoesFullScreen) {
    auto client = startClient("org.example.Small", "Small");
    ASSERT_TRUE(client);
    startWindows();
    ASSERT_TRUE(waitForWindow("org.example.Small", [](const DesktopWindow& window) { return !window.minimized; }));
    // Read once and used for all four requests, so the id has to stay the same while the window is
    // minimised, restored and made full screen.
    const auto id = windowOf("org.example.Small")->id;
    ASSERT_TRUE(windows->setMinimized(id, true));
    EXPECT_TRUE(waitForWindow("org.example.Small", [](const DesktopWindow& window) { return window.minimized; }));
    // Each state is awaited before the opposite one is asked for; otherwise the old state still in
    // the list could pass for the result.
    ASSERT_TRUE(windows->setMinimized(id, false));
    EXPECT_TRUE(waitForWindow("org.example.Small", [](const DesktopWindow& window) { return !window.minimized; }));
    ASSERT_TRUE(windows->setFullScreen(id, true));
    // Flag and frame must hold in the same list: the flag alone could be reported before the
    // window has grown to the whole 1280×800 output.
    EXPECT_TRUE(waitForWindow("org.example.Small", [](const DesktopWindow& window) {
        return window.fullScreen && window.frame == Rect{0, 0, 1280, 800};
    }));
    ASSERT_TRUE(windows->setFullScreen(id, false));
    EXPECT_TRUE(waitForWindow("org.example.Small", [](const DesktopWindow& window) { return !window.fullScreen; }));
}

TEST_F(KWinWindowsTest, CloseAsksTheClientToCloseAndItLeavesTheList) {
    auto client = startClient("org.example.Closed", "Closed");
    ASSERT_TRUE(client);
    startWindows();
    ASSERT_TRUE(waitForWindow("org.example.Closed", [](const DesktopWindow&) { return true; }));
    ASSERT_TRUE(windows->close(windowOf("org.example.Closed")->id));
    // The client's own line shows that it was asked to close and not just dropped from the list.
    // This wait takes seconds, so 20000 ms becomes 20.0.
    EXPECT_TRUE(client->waitForLine("closed", kwinBound / 1000.0)) << testing::PrintToString(client->printed());
    // The list is told of the closing separately, so the window's absence is awaited too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windowOf("org.example.Closed"); }, kwinBound));
    // A window no longer known takes no requests.
    EXPECT_FALSE(windows->close(9999));
}

TEST_F(KWinWindowsTest, AnotherBusClientIsRefusedAndCannotForgeAWindow) {
    auto client = startClient("org.example.Real", "Real");
    ASSERT_TRUE(client);
    startWindows();
    ASSERT_TRUE(waitForWindow("org.example.Real", [](const DesktopWindow&) { return true; }));
    // A new connection, so its sender on the bus differs from both KWin's and the fixture's own,
    // though it runs in the same process.
    auto intruder = kwinSessionBus();
    // One window, also named as the active one, under an app id no client here uses. If the report
    // were taken in, windowOf would find that id.
    const std::string forged =
        R"({"kind":"windows","windows":[{"id":"{forged}","desktopFileName":"org.example.Forged","caption":"x",)"
        R"("pid":1,"x":0,"y":0,"width":10,"height":10,"normalWindow":true}],"active":"{forged}","outputs":[]})";
    // `answered` is set by any reply, `refusal` only by an error. A call that was accepted would
    // thus end the wait and then fail the assertion on `refusal`.
    std::optional<std::string> refusal;
    bool answered = false;
    intruder->call(
        {KWinWindows::busName, KWinWindows::objectPath, KWinWindows::interfaceName, "Report"},
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", forged.c_str()); }, 5,
        [&](Result<sd_bus_message*> reply) {
            answered = true;
            if (!reply) refusal = reply.error().description;
        });
    // Next is tried as well as Report, because it is the other way in: a stranger who could call
    // it might take requests meant for the script.
    bool nextAnswered = false;
    std::optional<std::string> nextRefusal;
    intruder->call({KWinWindows::busName, KWinWindows::objectPath, KWinWindows::interfaceName, "Next"}, nullptr, 5,
                   [&](Result<sd_bus_message*> reply) {
                       nextAnswered = true;
                       if (!reply) nextRefusal = reply.error().description;
                   });
    // The callbacks write to locals of this test, so both answers are awaited before going on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && nextAnswered; }, kwinBound));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "Only KWin talks to this object.");
    ASSERT_TRUE(nextRefusal);
    EXPECT_EQ(*nextRefusal, "Only KWin talks to this object.");
    // Looked up after both refusals have come back, so the report has been dealt with by then. The
    // real window must also have survived it.
    EXPECT_FALSE(windowOf("org.example.Forged"));
    EXPECT_TRUE(windowOf("org.example.Real"));
}

TEST_F(KWinWindowsTest, TheScriptIsUnloadedWhenTheRouteGoes) {
    // Asks KWin itself, with a new call each time, and not the route, which is gone for part of
    // the test. The bus belongs to the fixture and outlives the route.
    auto loaded = [&] {
        std::optional<bool> answer;
        bus->call(
            {"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded"},
            [](sd_bus_message* m) { return sd_bus_message_append(m, "s", KWinWindows::pluginName); }, 5,
            [&](Result<sd_bus_message*> reply) {
                // sd-bus writes a D-Bus boolean into an int, so a C++ bool would be too small for
                // it.
                int value = 0;
                if (reply && sd_bus_message_read(*reply, "b", &value) >= 0) answer = value != 0;
            });
        return QTest::qWaitFor([&] { return answer.has_value(); }, kwinBound) && *answer;
    };
    startWindows();
    EXPECT_TRUE(loaded());
    // Destroying the route is what sets off the unloading. KWin may still report the script for a
    // moment, hence the repeated question below.
    windows.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded(); }, kwinBound));
    // A later start loads it again.
    startWindows();
    EXPECT_TRUE(loaded());
}

TEST_F(KWinWindowsTest, WithoutItsScriptFileTheRouteSaysWhy) {
    // Made directly and not by startWindows(), which asserts that the route becomes available.
    windows = std::make_unique<KWinWindows>(bus, *scheduler, KWinWindows::Options{"/nonexistent/corvane-windows.js"},
                                            [this](std::string_view line) { said.emplace_back(line); });
    // The route's first line is the sign that it has given up; before that, being unavailable
    // would only mean that it is still starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, kwinBound));
    EXPECT_FALSE(windows->available());
    // KWin 5 takes the file and then cannot run it; KWin 6 refuses to load it.
    const auto reason = windows->unavailableReason();
    // Only the shared beginning and the path are checked, so the wording in between may differ
    // between the two KWin versions.
    EXPECT_TRUE(reason.starts_with("KWin did not")) << reason;
    EXPECT_NE(reason.find("/nonexistent/corvane-windows.js"), std::string::npos) << reason;
}

namespace {

// The fixture for shortcuts holds the bus and the lines said; each test makes its own hot keys as
// a local, so they are destroyed before the lines they write to.
class KWinGlobalAccelTest : public testing::Test {
protected:
    void SetUp() override {
        if (test::currentDesktop() != "KDE") GTEST_SKIP() << "run under scripts/with-wayland --compositor kwin";
        ensureQtApplication();
        bus = kwinSessionBus();
    }

    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. The
    // object is returned even when it did not become ready.
    std::unique_ptr<KGlobalAccelHotKeys> startHotKeys() {
        auto hotKeys = std::make_unique<KGlobalAccelHotKeys>(bus, [this](std::string_view line) {
            said.emplace_back(line);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return hotKeys->ready(); }, kwinBound)) << testing::PrintToString(said);
        return hotKeys;
    }

    // The actions KGlobalAccel keeps shortcuts of for our component.
    std::optional<std::vector<std::string>> ourActions() {
        // Empty means that KGlobalAccel gave no usable answer, which callers must tell apart from
        // an empty list of actions.
        auto infos = test::componentShortcuts(*bus, KGlobalAccelHotKeys::componentName);
        if (!infos) return std::nullopt;
        std::vector<std::string> actions;
        for (const auto& info : *infos) {
            // An action still listed without any key holds no shortcut, so it counts as gone.
            if (!info.keys.empty()) actions.push_back(info.action);
        }
        return actions;
    }

    std::shared_ptr<AsyncBus> bus;
    std::vector<std::string> said;
};

std::vector<std::string> linesSince(const SessionProgram& program, std::size_t from) {
    const auto& printed = program.printed();
    // Clamping the start to the number of lines gives an empty result, not an iterator past the
    // end, when `from` is too large.
    return {printed.begin() + static_cast<std::ptrdiff_t>(std::min(from, printed.size())), printed.end()};
}

} // namespace

TEST_F(KWinGlobalAccelTest, APressedShortcutReachesTheHandlerAndNotTheFocusedClient) {
    auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT});
    ASSERT_TRUE(client && client->waitForLine("ready"));
    test::FakeInputGrant grant([&] { client->nextLine(0.25); });
    ASSERT_TRUE(grant.granted());
    std::string why;
    auto seat = test::kwinSeatFocusing(*client, why);
    ASSERT_TRUE(seat) << why << testing::PrintToString(client->printed());
    // Tapped once before any shortcut exists, to show that this key reaches the client and what
    // line its release gives. The same line marks the end of the keys later on.
    test::tapKey(*seat, test::rightShiftKey);
    ASSERT_TRUE(test::programPrinted(*client, "release Shift_R Shift")) << testing::PrintToString(client->printed());

    // Made after the seat works, and held in a pointer so that the test can destroy it early and
    // watch its shortcut go.
    auto hotKeys = startHotKeys();
    std::vector<platform::HotKeyID> heard;
    // Installed before the shortcut is registered, so a handler is there from the first possible
    // press.
    ASSERT_TRUE(hotKeys->installHandler([&](const platform::HotKeyID& id) {
        heard.push_back(id);
        return platform::HotKeyService::noErr;
    }));
    const auto combo = parseKeyCombo("ctrl+opt+k");
    ASSERT_TRUE(combo);
    const platform::HotKeyID id{0x436f7276, 7};
    // The modifiers are given in the hot key service's own flags, so they must be kept in step
    // with the \"ctrl+opt\" of the combination pressed below.
    const auto registration = hotKeys->registerHotKey(
        combo->keyCode, platform::HotKeyService::controlKey | platform::HotKeyService::optionKey, id);
    ASSERT_EQ(registration.status, platform::HotKeyService::noErr);
    // The registration's status comes back before KGlobalAccel has confirmed the shortcut.
    // Pressing it before it is active could send the K to the client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotKeys->active(*registration.ref); }, kwinBound))
        << testing::PrintToString(said);

    // Taken after the first right Shift tap, so that its release line cannot be mistaken for the
    // second one's.
    const auto before = client->printed().size();
    platform::ManualScheduler keyScheduler;
    KeyPoster(*seat, keyScheduler).postPlain(*combo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, kwinBound)) << testing::PrintToString(said);
    EXPECT_EQ(heard.front(), id);
    // The modifiers' own presses reach the client; the K never does.
    test::tapKey(*seat, test::rightShiftKey);
    // The client gets its keys in the order they were made, so once this later release is printed,
    // a K that had reached it would be printed already. Without it, the loop could pass just by
    // looking too soon.
    ASSERT_TRUE(test::programPrinted(*client, "release Shift_R Shift", before));
    for (const auto& line : linesSince(*client, before)) {
        EXPECT_FALSE(line.starts_with("press K") || line.starts_with("release K")) << line;
    }

    // Unregistered when it goes.
    auto ours = ourActions();
    ASSERT_TRUE(ours);
    // The action's name holds both numbers of the id in decimal: 0x436f7276 is 1131377270,
    // followed by the 7. Comparing the whole list also shows that no other shortcut of this
    // component is left from elsewhere.
    EXPECT_EQ(*ours, std::vector<std::string>{"hotkey-1131377270-7"});
    hotKeys.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // No answer is not taken as empty; the question is asked again until a list without
            // shortcuts comes or the bound passes.
            auto left = ourActions();
            return left && left->empty();
        },
        kwinBound));
}

TEST_F(KWinGlobalAccelTest, AShortcutKWinHoldsIsRefusedAsExisting) {
    auto hotKeys = startHotKeys();
    // Alt+F4 closes windows in KWin.
    const auto f4 = keycombo::keyCodes().at("f4");
    // The refusal has to come back from the call itself: status and missing reference are read at
    // once, with no wait between.
    const auto registration = hotKeys->registerHotKey(f4, platform::HotKeyService::optionKey, {1, 1});
    EXPECT_EQ(registration.status, platform::HotKeyService::eventHotKeyExistsErr);
    EXPECT_FALSE(registration.ref);
    // Our own second registration of one combination is refused the same way.
    const auto k = keycombo::keyCodes().at("k");
    const auto first = hotKeys->registerHotKey(k, platform::HotKeyService::controlKey, {1, 2});
    EXPECT_EQ(first.status, platform::HotKeyService::noErr);
    // Only the number in the id differs from the first registration, so it is the key and
    // modifiers that clash, not the id.
    EXPECT_EQ(hotKeys->registerHotKey(k, platform::HotKeyService::controlKey, {1, 3}).status,
              platform::HotKeyService::eventHotKeyExistsErr);
    EXPECT_EQ(hotKeys->unregisterHotKey(*first.ref), platform::HotKeyService::noErr);
    // The first call gave the reference up, so using it again is an error and not a silent
    // success.
    EXPECT_EQ(hotKeys->unregisterHotKey(*first.ref), platform::HotKeyService::eventHotKeyInvalidErr);
}

} // namespace corvane
