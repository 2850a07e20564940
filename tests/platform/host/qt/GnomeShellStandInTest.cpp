// The GNOME route against a stand-in for GNOME Shell with Corvane's extension, on a private
// session bus: what it believes of the shell's answers and signals, and what it tells the user
// while the extension is off. The real shell runs in the GnomeShell tests under a compositor.
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Utf8.h"
#include "platform/host/HostServices.h"
#include "platform/host/gnome/GnomeShellBus.h"
#include "platform/host/gnome/GnomeShellHotKeys.h"
#include "platform/host/gnome/GnomeShellWindows.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/PrivateDBus.h"
#include "support/QtApplication.h"
#include "support/QtLoopWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::HotKeyService;
using platform::host::GnomeShellBus;
using platform::host::GnomeShellHotKeys;
using platform::host::GnomeShellWindows;

// One window as the extension's GetWindows tells it.
struct StandInWindow {
    // The shell's own number for the window. The route hands out ids of its own, and requests are
    // translated back to this number.
    quint64 id = 0;
    // Held as UTF-8 bytes, so a test can place a character exactly across a limit counted in
    // bytes. They become strings only when sent.
    QByteArray trackedApp, sandboxedApp, gtkApp, wmClass, instance, title;
    qint32 pid = 0, x = 0, y = 0, width = 0, height = 0, monitor = 0;
    bool focused = false, minimized = false, fullScreen = false, maximized = false, normal = true;
};

// The bus itself refuses strings that are not UTF-8: lengths and contents are what is tried here.
QDBusArgument& operator<<(QDBusArgument& argument, const StandInWindow& window) {
    // The order and types here are the wire format: one 64-bit number, six strings, six 32-bit
    // integers and five booleans. Moving a member changes what the receiver reads, even where the
    // signature stays the same, as with two neighbouring strings.
    argument.beginStructure();
    argument << window.id << QString::fromUtf8(window.trackedApp) << QString::fromUtf8(window.sandboxedApp)
             << QString::fromUtf8(window.gtkApp) << QString::fromUtf8(window.wmClass)
             << QString::fromUtf8(window.instance) << QString::fromUtf8(window.title) << window.pid << window.x
             << window.y << window.width << window.height << window.monitor << window.focused << window.minimized
             << window.fullScreen << window.maximized << window.normal;
    argument.endStructure();
    return argument;
}
// Registering the type with Qt D-Bus asks for both directions. The tests only send windows, so
// nothing is read here.
const QDBusArgument& operator>>(const QDBusArgument& argument, StandInWindow&) { return argument; }

} // namespace

} // namespace corvane

// The macro specialises a Qt template and must stand outside any namespace, which is why corvane
// is closed and opened again around it. It also has to come before the type is first put into a
// QVariant.
Q_DECLARE_METATYPE(corvane::StandInWindow)

namespace corvane {

namespace {

// GNOME Shell as far as the route asks it: its version on /org/gnome/Shell and, while `extension`
// is on, the extension's object with the windows and grabs the test sets.
class StandInShell final : public QDBusVirtualObject {
public:
    // Returning true tells Qt that the call was answered here; false lets Qt send its own error
    // for an unknown method. Each branch that returns true must therefore have sent one reply.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.path() == QLatin1String("/org/gnome/Shell")) {
            if (member != QLatin1String("Get")) return false;
            // Answers a Get of any property with the version. It is wrapped in a QDBusVariant
            // because a property read returns a variant, not a bare string.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(version))));
            return true;
        }
        // Comes after the version branch, so a shell with its extension off still tells its
        // version. The reason shown to the user depends on that.
        if (!extension) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                     QStringLiteral("No such object")));
            return true;
        }
        if (member == QLatin1String("GetWindows")) {
            // Counted so that a test can show that a signal did not make the route ask again.
            ++windowLists;
            connection.send(message.createReply(QVariant::fromValue(windows)));
        } else if (member == QLatin1String("GetMonitors")) {
            QDBusArgument monitors;
            // An array needs its element type for the D-Bus signature even when, as here, no
            // element follows.
            monitors.beginArray(QMetaType::fromType<QVariantList>());
            monitors.endArray();
            connection.send(message.createReply(QVariant::fromValue(monitors)));
        } else if (member == QLatin1String("GrabAccelerator")) {
            const QString accelerator = message.arguments().value(0).toString();
            // Recorded before the answer is made, so the first grab is numbered 101, not 100. A
            // refused key is recorded as well and takes up a number: after one grab and one
            // refusal the next would be 103.
            grabbed.push_back(accelerator.toStdString());
            connection.send(
                message.createReply(accelerator == refused ? 0u : 100u + static_cast<uint>(grabbed.size())));
        } else if (member == QLatin1String("MoveResize")) {
            std::string line = "MoveResize";
            // Joins the arguments with spaces, so a whole request can be compared as one string,
            // such as "MoveResize 42 100 201 500 300".
            for (const auto& argument : message.arguments()) line += " " + argument.toString().toStdString();
            requests.push_back(line);
            connection.send(message.createReply(true));
        } else {
            return false;
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // The members from here on are the test's controls and records. They are read at each call, so
    // a change takes effect with the next question.
    QString version = QStringLiteral("43.9");
    bool extension = true;
    QList<StandInWindow> windows;
    int windowLists = 0;
    // The one accelerator answered with 0, which stands for a refused grab. Any other gets a
    // number above 100.
    QString refused = QStringLiteral("<Control><Alt>Left");
    std::vector<std::string> grabbed;
    std::vector<std::string> requests;
};

// Another program's connection to the same bus.
class OtherProgram {
public:
    // Qt keeps connections by name and returns the existing one for a name in use, so each
    // instance needs a name of its own to be a separate sender on the bus. name_ is declared first
    // because connection_ is made from it.
    OtherProgram(const std::string& address, QString name)
        : name_(std::move(name)), connection_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)) {}
    ~OtherProgram() { QDBusConnection::disconnectFromBus(name_); }
    // A copy would disconnect the same name a second time on destruction.
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    QDBusConnection& connection() { return connection_; }

private:
    QString name_;
    QDBusConnection connection_;
};

class GnomeShellStandInTest : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        // Qt D-Bus can send a custom type only once it is registered. The list needs its own
        // registration, as GetWindows answers with a list and not with a single window.
        qDBusRegisterMetaType<StandInWindow>();
        qDBusRegisterMetaType<QList<StandInWindow>>();
        ASSERT_TRUE(bus.ready());
    }

    // The shell takes its name on the bus.
    void startShell() {
        // Both objects are in place before the name is taken. A route that reacts to the name
        // appearing then finds something that answers.
        ASSERT_TRUE(bus.connection().registerVirtualObject(GnomeShellBus::objectPath, &shell));
        ASSERT_TRUE(bus.connection().registerVirtualObject(QStringLiteral("/org/gnome/Shell"), &shell));
        ASSERT_TRUE(bus.connection().registerService(GnomeShellBus::shellName));
    }

    // Path, interface and member are the same whichever connection is passed. The sender is the
    // only difference, which is what the tests of trust rely on.
    void emitFrom(QDBusConnection& connection, const char* member, const QVariantList& arguments = {}) {
        auto signal = QDBusMessage::createSignal(GnomeShellBus::objectPath, GnomeShellBus::interfaceName, member);
        signal.setArguments(arguments);
        ASSERT_TRUE(connection.send(signal));
    }

    std::shared_ptr<GnomeShellBus> route() { return std::make_shared<GnomeShellBus>(bus.address()); }

    PrivateDBus bus{"session", QStringLiteral("corvane-test-gnome-shell")};
    StandInShell shell;
};

// An ordinary window that passes the route's checks; a test then spoils single members. The
// process number follows from the id, so window 7 has 4007.
StandInWindow standInWindow(quint64 id, const char* app, const char* title) {
    StandInWindow window;
    window.id = id;
    window.wmClass = app;
    window.title = title;
    window.pid = 4000 + static_cast<qint32>(id);
    window.x = 10;
    window.y = 40;
    window.width = 640;
    window.height = 480;
    return window;
}

} // namespace

TEST_F(GnomeShellStandInTest, WhatTheShellSaysIsBoundedAndChecked) {
    startShell();
    // Three candidate names are set on this window and only one may win, which shows the order
    // between them.
    auto first = standInWindow(7, "org.example.First", "First");
    first.trackedApp = "org.example.Tracked";
    first.gtkApp = "org.example.Gtk";
    auto second = standInWindow(9, "second-class", "");
    // A title far past the bound, cut within a character of two bytes.
    second.title = QByteArray(GnomeShellWindows::maximumText - 1, 'a') + "\xc3\xa9" + QByteArray(3000, 'b');
    second.pid = -5;
    second.width = 0;
    // The same number twice: the first stands.
    auto again = standInWindow(7, "org.example.Again", "Again");
    // Has no tracked application, so the sandbox's name competes with the toolkit's and the window
    // class.
    auto sandboxed = standInWindow(11, "class-only", "Sandboxed");
    sandboxed.sandboxedApp = "org.example.Flatpak";
    sandboxed.gtkApp = "org.example.GtkToo";
    auto far = standInWindow(12, "far", "Far");
    // 16777216 pixels to the right. The window itself is kept; only its frame is dropped.
    far.x = 1 << 24;
    shell.windows = {first, second, again, sandboxed, far};

    GnomeShellWindows windows(route());
    // Five windows are sent and four remain: 7, 9, 11 and 12, in the shell's order. The second 7
    // is left out.
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.windows().size() == 4; })) << windows.unavailableReason();
    const auto listed = windows.windows();
    EXPECT_EQ(listed[0].appId, "org.example.Tracked") << "the application the shell tracks comes first";
    EXPECT_EQ(listed[0].title, "First");
    EXPECT_EQ(listed[0].pid, 4007);
    EXPECT_TRUE(listed[0].processConfirmed);
    EXPECT_EQ(listed[0].frame, Rect(10, 40, 640, 480));
    // With no tracked, sandbox or toolkit name, the window class is what is left.
    EXPECT_EQ(listed[1].appId, "second-class");
    // The negative process number becomes 0 and is not marked as confirmed, so it cannot pass for
    // a real process.
    EXPECT_EQ(listed[1].pid, 0);
    EXPECT_FALSE(listed[1].processConfirmed);
    EXPECT_FALSE(listed[1].frame) << "a frame without width is none";
    // The letters fill all but one byte of the bound and the next character needs two. Half of it
    // would fit, so it is left out whole and the title ends one byte short of the bound.
    EXPECT_EQ(listed[1].title, std::string(GnomeShellWindows::maximumText - 1, 'a'));
    EXPECT_TRUE(isValidUtf8(listed[1].title));
    EXPECT_EQ(listed[2].appId, "org.example.Flatpak") << "the sandbox's application before the toolkit's";
    EXPECT_EQ(listed[3].appId, "far");
    EXPECT_FALSE(listed[3].frame) << "a frame far off every screen is none";
    EXPECT_NE(listed[0].id, 0u);
    EXPECT_NE(listed[0].id, listed[1].id);
}

TEST_F(GnomeShellStandInTest, OnlyTheShellsOwnConnectionIsBelieved) {
    startShell();
    auto first = standInWindow(7, "first", "First");
    first.focused = true;
    shell.windows = {first, standInWindow(9, "second", "Second")};
    GnomeShellWindows windows(route());
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.windows().size() == 2; }));
    ASSERT_TRUE(windows.windows()[0].focused);

    // Another program on the bus says the focus moved or the list changed: nothing moves, and the
    // shell is not asked.
    const int asked = shell.windowLists;
    // Connected to the same bus, but not the owner of the shell's name.
    OtherProgram other(bus.address(), QStringLiteral("corvane-test-other-program"));
    ASSERT_TRUE(other.connection().isConnected());
    // Names window 9, which exists, so the signal is well formed and the sender is the only ground
    // for ignoring it.
    emitFrom(other.connection(), "FocusChanged", {QVariant::fromValue(quint64{9})});
    emitFrom(other.connection(), "WindowsChanged");
    // The condition is never true, so the loop runs for the full 300 milliseconds. That gives a
    // wrongly believed signal time to show before the checks below.
    runQtLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(windows.windows()[0].focused);
    EXPECT_FALSE(windows.windows()[1].focused);
    EXPECT_EQ(shell.windowLists, asked);

    // The shell says so: the focus moves.
    int told = 0;
    auto subscription = windows.observeChanges([&] { ++told; });
    shell.windows[0].focused = false;
    shell.windows[1].focused = true;
    emitFrom(bus.connection(), "FocusChanged", {QVariant::fromValue(quint64{9})});
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.windows()[1].focused; }));
    EXPECT_FALSE(windows.windows()[0].focused);
    EXPECT_GT(told, 0);
}

TEST_F(GnomeShellStandInTest, RequestsNameTheShellsWindowInWholePixels) {
    startShell();
    shell.windows = {standInWindow(42, "app", "Window")};
    GnomeShellWindows windows(route());
    ASSERT_TRUE(runQtLoopUntil([&] { return windows.windows().size() == 1; }));
    const auto id = windows.windows()[0].id;
    // Fractions are rounded, not cut: 100.4 becomes 100 and 200.6 becomes 201.
    EXPECT_TRUE(windows.setFrame(id, Rect(100.4, 200.6, 500, 300)));
    // The list holds one window, so the next id belongs to none.
    EXPECT_FALSE(windows.setFrame(id + 1, Rect(0, 0, 10, 10))) << "no such window";
    EXPECT_FALSE(windows.setFrame(id, Rect(0, 0, 0, 10))) << "no such frame";
    ASSERT_TRUE(runQtLoopUntil([&] { return !shell.requests.empty(); }));
    // The request carries 42, the shell's number, and not the id that was passed to setFrame.
    EXPECT_EQ(shell.requests, std::vector<std::string>{"MoveResize 42 100 201 500 300"});
}

// When shellThere is false the version plays no part, as nothing on the bus answers for the shell.
struct ReasonCase {
    const char* version;
    bool shellThere;
    const char* reason;
};

// Joins the shared fixture with the parameters, so startShell and route serve these cases too.
class GnomeShellStandInReasonTest : public GnomeShellStandInTest, public testing::WithParamInterface<ReasonCase> {};

TEST_P(GnomeShellStandInReasonTest, WhileTheExtensionIsOffTheReasonNamesTheCommand) {
    // Version and extension are set before the shell takes its name, so even the first answer the
    // route gets is the one under test.
    shell.version = QString::fromUtf8(GetParam().version);
    shell.extension = false;
    if (GetParam().shellThere) startShell();
    auto shellBus = route();
    GnomeShellWindows windows(shellBus);
    // Before the bus has said anything the route counts as answering: nothing is asked of the user
    // yet.
    EXPECT_TRUE(windows.available());
    EXPECT_EQ(windows.unavailableReason(), "");
    // Once the shell said its version, or at once without a shell.
    runQtLoopUntil([&] { return !GetParam().shellThere || shellBus->shellMajorVersion().has_value(); });
    // Waits for the exact text, as the reason may still change after the version is known. If it
    // never comes, the wait ends after 2000 milliseconds and the checks below show what was there
    // instead.
    runQtLoopUntil([&] { return windows.unavailableReason() == GetParam().reason; }, 2000);
    EXPECT_FALSE(windows.available());
    EXPECT_EQ(windows.unavailableReason(), GetParam().reason);
}

// Version 43 gets an extension name of its own, and 46 the plain one. The command differs
// accordingly, so a wrong reading of the version would show.
INSTANTIATE_TEST_SUITE_P(
    Versions, GnomeShellStandInReasonTest,
    testing::Values(ReasonCase{"43.9", true,
                               "Turn on Corvane\u2019s GNOME Shell extension: gnome-extensions enable "
                               "corvane-gnome43@corvane.invalid"},
                    ReasonCase{"46.2", true,
                               "Turn on Corvane\u2019s GNOME Shell extension: gnome-extensions enable "
                               "corvane@corvane.invalid"},
                    ReasonCase{"43.9", false, "GNOME Shell is not running on this session bus."}));

TEST_F(GnomeShellStandInTest, AKeyTheShellRefusesIsDroppedAndThenRefusedAtOnce) {
    startShell();
    GnomeShellHotKeys hotKeys(route());
    std::vector<platform::HotKeyID> refused;
    std::vector<std::string> refusedKeys;
    auto refusals = hotKeys.observeRefusals([&](platform::HotKeyID hotKey, const std::string& accelerator) {
        refused.push_back(hotKey);
        refusedKeys.push_back(accelerator);
    });
    const std::uint32_t controlOption = HotKeyService::controlKey | HotKeyService::optionKey;
    EXPECT_EQ(hotKeys.registerHotKey(40, controlOption, {1, 1}).status, HotKeyService::noErr);
    // Turned down by the route itself: the list of grabs further down holds this key once.
    EXPECT_EQ(hotKeys.registerHotKey(40, controlOption, {1, 9}).status, HotKeyService::eventHotKeyExistsErr)
        << "the same key twice";
    // Registering succeeds although the shell will refuse the key, because the shell's answer
    // comes later over the bus. The refusal is reported through the observer, with the id given
    // here.
    EXPECT_EQ(hotKeys.registerHotKey(KeyCombo::leftArrowKey, controlOption, {1, 2}).status, HotKeyService::noErr);
    ASSERT_TRUE(runQtLoopUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused, (std::vector<platform::HotKeyID>{{1, 2}}));
    EXPECT_EQ(refusedKeys, std::vector<std::string>{"<Control><Alt>Left"});
    EXPECT_EQ(shell.grabbed, (std::vector<std::string>{"<Control><Alt>k", "<Control><Alt>Left"}));
    // The refusal is remembered, so the same call that returned noErr before now fails straight
    // away.
    EXPECT_EQ(hotKeys.registerHotKey(KeyCombo::leftArrowKey, controlOption, {1, 2}).status,
              HotKeyService::eventHotKeyExistsErr);
    EXPECT_EQ(shell.grabbed.size(), 2u) << "not asked again";
}

TEST_F(GnomeShellStandInTest, PressesComeOnlyFromTheShellForAKeyItGrabbed) {
    startShell();
    GnomeShellHotKeys hotKeys(route());
    std::vector<platform::HotKeyID> pressed;
    // Collects what the route passes on, so an empty list means that no press was believed.
    hotKeys.installHandler([&](const platform::HotKeyID& hotKey) {
        pressed.push_back(hotKey);
        return HotKeyService::noErr;
    });
    ASSERT_EQ(hotKeys.registerHotKey(40, HotKeyService::cmdKey, {5, 6}).status, HotKeyService::noErr);
    ASSERT_TRUE(runQtLoopUntil([&] { return shell.grabbed.size() == 1; }));
    // The stand-in numbers the first grab 101.
    OtherProgram other(bus.address(), QStringLiteral("corvane-test-other-presser"));
    // Right number, wrong sender. The next signal is the reverse: it comes from the shell, with a
    // number that was never given out. Either one alone must not count as a press.
    emitFrom(other.connection(), "AcceleratorActivated", {QVariant::fromValue(101u)});
    emitFrom(bus.connection(), "AcceleratorActivated", {QVariant::fromValue(55u)});
    runQtLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(pressed.empty());
    // The same number as the other program sent, now from the shell, and it leads back to the id
    // under which the key was registered.
    emitFrom(bus.connection(), "AcceleratorActivated", {QVariant::fromValue(101u)});
    ASSERT_TRUE(runQtLoopUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<platform::HotKeyID>{{5, 6}}));
    EXPECT_EQ(shell.grabbed, std::vector<std::string>{"<Super>k"});
}

TEST_F(GnomeShellStandInTest, AShellStartedAgainGrabsTheKeysAgainAndTheOldOneIsNoLongerBelieved) {
    startShell();
    GnomeShellHotKeys hotKeys(route());
    std::vector<platform::HotKeyID> pressed;
    hotKeys.installHandler([&](const platform::HotKeyID& hotKey) {
        pressed.push_back(hotKey);
        return HotKeyService::noErr;
    });
    ASSERT_EQ(hotKeys.registerHotKey(40, HotKeyService::cmdKey, {5, 6}).status, HotKeyService::noErr);
    ASSERT_TRUE(runQtLoopUntil([&] { return shell.grabbed.size() == 1; }));

    // The shell goes, and another takes its name.
    ASSERT_TRUE(bus.connection().unregisterService(GnomeShellBus::shellName));
    OtherProgram restarted(bus.address(), QStringLiteral("corvane-test-shell-again"));
    StandInShell again;
    // As in startShell, the objects come before the name, since the route asks for its keys once
    // the new owner appears.
    ASSERT_TRUE(restarted.connection().registerVirtualObject(GnomeShellBus::objectPath, &again));
    ASSERT_TRUE(restarted.connection().registerVirtualObject(QStringLiteral("/org/gnome/Shell"), &again));
    ASSERT_TRUE(restarted.connection().registerService(GnomeShellBus::shellName));
    // Nothing is registered again by the test. The route itself repeats the grab with the new
    // owner, whose own record starts empty.
    ASSERT_TRUE(runQtLoopUntil([&] { return again.grabbed.size() == 1; }));
    EXPECT_EQ(again.grabbed, std::vector<std::string>{"<Super>k"});

    // The new shell numbers its first grab 101 too; the old one's word no longer counts.
    emitFrom(bus.connection(), "AcceleratorActivated", {QVariant::fromValue(101u)});
    runQtLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(pressed.empty());
    // The number and the signal are the same as those ignored above, so the difference lies in who
    // owns the name now.
    emitFrom(restarted.connection(), "AcceleratorActivated", {QVariant::fromValue(101u)});
    ASSERT_TRUE(runQtLoopUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<platform::HotKeyID>{{5, 6}}));
}

TEST_F(GnomeShellStandInTest, OnAGnomeWaylandSessionTheHostTakesWindowsAndHotKeysFromTheShell) {
    startShell();
    shell.windows = {standInWindow(3, "org.example.Editor", "Notes")};
    struct Session {
        const char* name;
        const char* desktop;
        const char* type;
        bool gnome;
    };
    for (const auto& session :
         {Session{"GNOME on Wayland", "ubuntu:GNOME", "wayland", true}, Session{"GNOME on X11", "GNOME", "x11", false},
          Session{"KDE Plasma on Wayland", "KDE", "wayland", false}}) {
        const std::map<std::string, std::string> variables{{"XDG_CURRENT_DESKTOP", session.desktop},
                                                           {"XDG_SESSION_TYPE", session.type},
                                                           {"WAYLAND_DISPLAY", "corvane-no-such-display"},
                                                           {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
        platform::sim::TemporaryFolder home;
        // Stands in for the process environment and returns null for an unset variable, as getenv
        // does. The pointers lead into the map, which is declared before the host and so outlives
        // it.
        platform::host::HostServices host(home.path(), [&variables](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
        auto services = host.services();
        // The service is handed out through its general type; the cast gives null when another
        // implementation was chosen.
        auto* hotKeys = dynamic_cast<GnomeShellHotKeys*>(services.hotKeys);
        EXPECT_EQ(hotKeys != nullptr, session.gnome) << session.name;
        if (!hotKeys) continue;
        const auto before = shell.grabbed.size();
        ASSERT_EQ(hotKeys->registerHotKey(KeyCombo::leftArrowKey, HotKeyService::cmdKey, {1, 1}).status,
                  HotKeyService::noErr);
        EXPECT_TRUE(runQtLoopUntil([&] { return shell.grabbed.size() > before; })) << "the shell is asked";
        // The windows are the shell's.
        ASSERT_NE(services.windowServer, nullptr);
        EXPECT_TRUE(runQtLoopUntil([&] { return shell.windowLists > 0; })) << "the shell's list is asked for";
    }
}

TEST(GnomeShellTexts, AcceleratorsAndVersionsAreReadAndWrittenAsGnomeDoes) {
    // The modifiers are written in the order Control, Alt, Shift, Super, which is not the order in
    // which they are combined here for Shift and Super alone but for the whole set a fixed text
    // the shell's records can be compared with.
    EXPECT_EQ(GnomeShellHotKeys::accelerator(KeyCombo::leftArrowKey,
                                             HotKeyService::controlKey | HotKeyService::optionKey |
                                                 HotKeyService::shiftKey | HotKeyService::cmdKey),
              "<Control><Alt><Shift><Super>Left");
    EXPECT_EQ(GnomeShellHotKeys::accelerator(36, HotKeyService::controlKey), "<Control>Return");
    // Only the leading number counts: "43.9" gives 43, and a version without a dot is taken as it
    // is. Text that does not start with a digit gives no version, rather than the 46 found further
    // in.
    EXPECT_EQ(platform::host::gnomeShellMajorVersion("43.9"), 43);
    EXPECT_EQ(platform::host::gnomeShellMajorVersion("46"), 46);
    EXPECT_EQ(platform::host::gnomeShellMajorVersion("x46"), std::nullopt);
}

} // namespace corvane
