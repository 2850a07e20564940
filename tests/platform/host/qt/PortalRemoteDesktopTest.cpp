/*
 * Drives RemoteDesktopRoute over a private D-Bus session bus, where a fake portal answers each
 * request and writes it down as a line of text. The tests post keys, clicks and scrolls through
 * WaylandEvents, let the Qt event loop run until enough lines have come or the route has said
 * something, then compare the lines in order. A session is always set up by CreateSession,
 * SelectDevices and Start, so input lines begin at the fourth. The last test offers no service on
 * its bus and checks how the route falls through its list.
 */
#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/RemoteDesktopRoute.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "support/PrivateDBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::RemoteDesktopRoute;
using platform::host::WaylandEvents;
using Lines = std::vector<std::string>;

// The desktop portal's RemoteDesktop interface as far as the route uses it: each request is
// answered at once with its Response signal, the session's start with `startCode` (0 allowed, 1
// cancelled by the user). What the route asked for is written down, one line a call.
class FakeRemoteDesktopPortal final : public QDBusVirtualObject {
public:
    explicit FakeRemoteDesktopPortal(std::uint32_t version, std::uint32_t startCode = 0)
        : version_(version), startCode_(startCode) {}

    // Qt hands every message for the offered path here. Returning false leaves the message
    // unhandled, and Qt answers the caller with an error, so an unexpected method fails at once
    // instead of waiting for a timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        // Any property asked for gets the version number, as the property's name is not looked at.
        // Get returns a variant by the D-Bus standard, hence the QDBusVariant around the number.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(version_))));
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.RemoteDesktop")) return false;
        // The options map stands at a different place in each method: 0 in CreateSession, 1 after
        // the session in SelectDevices, 2 after the session and the parent window in Start. A
        // missing argument gives an empty map.
        auto options = [&](int index) { return qdbus_cast<QVariantMap>(arguments.value(index)); };
        // Answers in the portal's two steps: the method reply carries the request's object path,
        // then a Response signal from that same path carries the code and the results. The path
        // ends in the caller's handle_token, so each answer can be matched to its request.
        auto respond = [&](const QVariantMap& request, std::uint32_t code, const QVariantMap& results) {
            const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/") +
                                 request.value("handle_token").toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
            QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            response << code << results;
            connection.send(response);
        };
        if (member == QLatin1String("CreateSession")) {
            write("CreateSession " + options(0).value("session_handle_token").toString().toStdString());
            respond(options(0), 0, {{QStringLiteral("session_handle"), sessionPath}});
        } else if (member == QLatin1String("SelectDevices")) {
            const QVariantMap given = options(1);
            std::string line = "SelectDevices " + arguments.value(0).value<QDBusObjectPath>().path().toStdString() +
                               " types=" + std::to_string(given.value("types").toUInt());
            // The optional settings are added only when they were sent, so leaving one out shows
            // in the line: a version 1 portal should see just "types=3".
            if (given.contains("persist_mode"))
                line += " persist_mode=" + std::to_string(given.value("persist_mode").toUInt());
            if (given.contains("restore_token"))
                line += " restore_token=" + given.value("restore_token").toString().toStdString();
            write(line);
            respond(given, 0, {});
        } else if (member == QLatin1String("Start")) {
            write("Start " + arguments.value(0).value<QDBusObjectPath>().path().toStdString());
            // Devices are bits, 1 for the keyboard and 2 for the pointer, so 3 grants both. A
            // restore token is given only from version 2 on, and a refused start gets no results
            // at all, so there is no token to save.
            QVariantMap results{{QStringLiteral("devices"), QVariant::fromValue(3u)}};
            if (version_ >= 2) results.insert(QStringLiteral("restore_token"), QStringLiteral("token-new"));
            respond(options(2), startCode_, startCode_ == 0 ? results : QVariantMap{});
        } else if (member.startsWith(QLatin1String("Notify"))) {
            std::string line = member.toStdString() + " " +
                               arguments.value(0).value<QDBusObjectPath>().path().toStdString();
            // Argument 1 is the options map and is left out; the values after it are joined by
            // spaces, as in "NotifyPointerButton <session> 273 1".
            for (int index = 2; index < arguments.size(); ++index)
                line += " " + arguments.value(index).toString().toStdString();
            write(line);
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Returns a copy taken under the lock, so the list a test compares stays as it was while
    // further calls are written.
    Lines calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/corvane");

private:
    void write(std::string line) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(line));
    }

    std::uint32_t version_;
    std::uint32_t startCode_;
    mutable std::mutex mutex_;
    Lines calls_;
};

// The fake portal on a private session bus of its own.
class PortalBus {
public:
    explicit PortalBus(std::uint32_t version, std::uint32_t startCode = 0) : portal_(version, startCode) {
        bus_.offer(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                   &portal_);
    }
    bool ready() const { return bus_.ready(); }
    const std::string& address() const { return bus_.address(); }
    const FakeRemoteDesktopPortal& portal() const { return portal_; }

private:
    // Declared before the bus, so it is destroyed after it: the bus holds a pointer to this
    // object.
    FakeRemoteDesktopPortal portal_;
    PrivateDBus bus_{"session", QStringLiteral("corvane-test-fake-portal")};
};

// Text that does not parse fails the test but does not stop it; an empty combo is returned
// instead.
KeyCombo portalCombo(const char* text) {
    auto parsed = parseKeyCombo(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(KeyCombo{});
}

const std::vector<RemoteDesktopRoute::Service> portalOnly{RemoteDesktopRoute::Service::portal};
// The timeout is in seconds and qWaitFor takes milliseconds.
constexpr int portalBound = static_cast<int>(RemoteDesktopRoute::callTimeout * 1000);
const std::string portalSession = FakeRemoteDesktopPortal::sessionPath.toStdString();

// One row for each way the permission can be kept: `saved` is the token before the start, nullopt
// for none, and `savedAfter` the one that must be stored once the session runs.
struct PersistenceCase {
    const char* name;
    std::uint32_t version;
    std::optional<std::string> saved;
    std::string selectDevices;
    std::optional<std::string> savedAfter;
};

} // namespace

// The keyboard and the pointer are asked for; where the portal can keep the permission, it is
// asked to keep it until revoked, given back the token saved last time and its new token is saved.
TEST(PortalRemoteDesktop, TheSessionAsksOnceForKeyboardAndPointerAndKeysFollowInOrder) {
    const std::vector<PersistenceCase> cases{
        {"first start", 2, std::nullopt, "SelectDevices " + portalSession + " types=3 persist_mode=2", "token-new"},
        {"saved permission", 2, "token-old",
         "SelectDevices " + portalSession + " types=3 persist_mode=2 restore_token=token-old", "token-new"},
        {"portal without persistence", 1, "token-old", "SelectDevices " + portalSession + " types=3", "token-old"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        PortalBus bus(given.version);
        ASSERT_TRUE(bus.ready()) << "dbus-daemon (Debian's dbus-daemon package) runs a bus for the test";
        std::optional<std::string> token = given.saved;
        // Both functions work on the local `token`, which stands in for the settings. With version
        // 1 no new token arrives, so "token-old" must still be there at the end.
        RemoteDesktopRoute::Tokens tokens{[&] { return token; }, [&](const std::string& saved) { token = saved; }};
        Lines said;
        auto route = std::make_unique<RemoteDesktopRoute>(portalOnly, tokens, bus.address());
        // Taken before the route is moved into the events: only ownership moves, so the reference
        // holds for as long as `events` lives.
        auto& portal = *route;
        WaylandEvents events(std::move(route), [&](std::string_view line) { said.emplace_back(line); });
        platform::ManualScheduler scheduler;
        // Posted at once: the keys wait for the session to start.
        KeyPoster(events, scheduler).postPlain(portalCombo("ctrl+k"));
        EXPECT_FALSE(portal.started()) << "the session starts from the event loop";
        // Seven calls are three for the session and four for the keys. Anything said also ends the
        // wait, so a failure shows its message without running out the time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.portal().calls().size() >= 7 || !said.empty(); }, portalBound));
        EXPECT_TRUE(said.empty()) << said.front();
        // The last number is 1 for a press and 0 for a release: the modifier goes down first and
        // comes up last, so k is held within it.
        EXPECT_EQ(bus.portal().calls(), (Lines{"CreateSession corvane", given.selectDevices, "Start " + portalSession,
                                               // By key symbol: Control_L, then k.
                                               "NotifyKeyboardKeysym " + portalSession + " 65507 1",
                                               "NotifyKeyboardKeysym " + portalSession + " 107 1",
                                               "NotifyKeyboardKeysym " + portalSession + " 107 0",
                                               "NotifyKeyboardKeysym " + portalSession + " 65507 0"}));
        EXPECT_EQ(token, given.savedAfter);
    }
}

TEST(PortalRemoteDesktop, ClicksAndScrollsGoAsButtonsAndWheelSteps) {
    PortalBus bus(2);
    ASSERT_TRUE(bus.ready());
    Lines said;
    WaylandEvents events(std::make_unique<RemoteDesktopRoute>(portalOnly, RemoteDesktopRoute::Tokens{}, bus.address()),
                         [&](std::string_view line) { said.emplace_back(line); });
    for (auto type : {platform::MouseEventType::rightMouseDown, platform::MouseEventType::rightMouseUp}) {
        events.post(*events.createMouseEvent(std::nullopt, type, {5, 5}, platform::MouseButton::right),
                    platform::EventTarget::hidEventTap());
    }
    // Axis 0 is vertical and 1 horizontal, and both signs turn around on the way: {3, -1} arrives
    // as -3 on axis 0 and 1 on axis 1.
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {3, -1}),
                platform::EventTarget::hidEventTap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.portal().calls().size() >= 7 || !said.empty(); }, portalBound));
    const Lines calls = bus.portal().calls();
    // The first three calls set the session up and are skipped. 273 is the Linux input code of the
    // right button.
    EXPECT_EQ(Lines(calls.begin() + 3, calls.end()), (Lines{"NotifyPointerButton " + portalSession + " 273 1",
                                                            "NotifyPointerButton " + portalSession + " 273 0",
                                                            "NotifyPointerAxisDiscrete " + portalSession + " 0 -3",
                                                            "NotifyPointerAxisDiscrete " + portalSession + " 1 1"}));
    EXPECT_TRUE(said.empty());
}

TEST(PortalRemoteDesktop, ARefusedSessionSaysSoOnceAndPostsNothing) {
    constexpr std::uint32_t cancelled = 1;
    PortalBus bus(2, cancelled);
    ASSERT_TRUE(bus.ready());
    std::optional<std::string> token;
    RemoteDesktopRoute::Tokens tokens{[&] { return token; }, [&](const std::string& saved) { token = saved; }};
    Lines said;
    WaylandEvents events(std::make_unique<RemoteDesktopRoute>(portalOnly, tokens, bus.address()),
                         [&](std::string_view line) { said.emplace_back(line); });
    platform::ManualScheduler scheduler;
    KeyPoster poster(events, scheduler);
    poster.postPlain(portalCombo("ctrl+k"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, portalBound));
    poster.postPlain(portalCombo("ctrl+k"));
    // The wait is meant to run its full 300 ms: it gives a stray fourth call or a second message
    // time to arrive, and either would make it return true.
    EXPECT_FALSE(QTest::qWaitFor([&] { return bus.portal().calls().size() > 3 || said.size() > 1; }, 300))
        << "no key goes to a refused session";
    EXPECT_EQ(said, (Lines{"RemoteDesktop portal: keys, clicks and scrolls are not posted: the user did not allow "
                           "posting keys, clicks and scrolls"}));
    EXPECT_EQ(bus.portal().calls(),
              (Lines{"CreateSession corvane", "SelectDevices " + portalSession + " types=3 persist_mode=2",
                     "Start " + portalSession}));
    EXPECT_FALSE(token.has_value());
    EXPECT_FALSE(events.available());
}

} // namespace corvane

namespace corvane {

// Each service is tried in turn; the route says once that the last is not there either.
TEST(PortalRemoteDesktop, WithoutThePortalTheNextServiceIsTriedAndTheLastSaysItIsMissing) {
    // No name is offered on this bus, so neither service can be found.
    PrivateDBus bus("session", QStringLiteral("corvane-test-empty-session"));
    ASSERT_TRUE(bus.ready());
    Lines said;
    auto route = std::make_unique<RemoteDesktopRoute>(std::vector{RemoteDesktopRoute::Service::portal,
                                                                  RemoteDesktopRoute::Service::mutter},
                                                      RemoteDesktopRoute::Tokens{}, bus.address());
    auto& tried = *route;
    WaylandEvents events(std::move(route), [&](std::string_view line) { said.emplace_back(line); });
    platform::ManualScheduler scheduler;
    KeyPoster(events, scheduler).postPlain(portalCombo("ctrl+k"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, portalBound));
    EXPECT_EQ(tried.service(), RemoteDesktopRoute::Service::mutter);
    // Exactly one line is expected, about the last service; the portal's absence is passed over in
    // silence.
    EXPECT_EQ(said, (Lines{"GNOME remote desktop: keys, clicks and scrolls are not posted: "
                           "org.gnome.Mutter.RemoteDesktop is not on the session bus"}));
}

} // namespace corvane
