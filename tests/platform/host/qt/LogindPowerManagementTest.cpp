/*
 * Checks how sleep blockers are listed and how sleep and a screen lock are requested over D-Bus,
 * and how a session bus that never answers is given up on. A local socket that accepts connections
 * and stays mute serves the tests of time bounds, and a private daemon with a fake logind serves
 * those that need real answers. Requests return at once and their callbacks come later through
 * Qt's event loop, so a test starts a call and then runs the loop until the answer arrives. A bus
 * address reaches the tested code through a constructor argument or an environment variable set
 * for the test's length.
 */
#include "platform/host/LogindPowerManagement.h"
#include "platform/host/SessionBusCheck.h"
#include "platform/host/TerminationSignals.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/PrivateDBus.h"
#include "support/QtApplication.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>

// logind's inhibitor record as the fake logind below sends it.
struct FakeLogindInhibitor {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
// Lets a QVariant hold the record; the D-Bus side is registered separately when PrivateSystemBus
// is built.
Q_DECLARE_METATYPE(FakeLogindInhibitor)

QDBusArgument& operator<<(QDBusArgument& argument, const FakeLogindInhibitor& inhibitor) {
    argument.beginStructure();
    // The order is the wire format, four strings and two unsigned numbers, (ssssuu) in D-Bus
    // terms. The reading operator has to follow the same order.
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid << inhibitor.pid;
    argument.endStructure();
    return argument;
}

// The fake only sends records, but qDBusRegisterMetaType needs an operator for each direction.
const QDBusArgument& operator>>(const QDBusArgument& argument, FakeLogindInhibitor& inhibitor) {
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

namespace corvane {

using Inhibitor = platform::host::LogindPowerManagement::Inhibitor;
using platform::PowerAssertionsByProcess;
using platform::host::LogindPowerManagement;

TEST(LogindPowerManagement, OnlyInhibitorsThatBlockSleepAreBlockers) {
    // The fields are what, who, why, mode, uid and pid. The first is a list split at colons and
    // must contain the whole word sleep: "shutdown:sleep" counts, "sleeping" does not. The mode
    // must be block, since a delay only postpones sleep. That leaves processes 1201 and 1202 of
    // the five.
    auto byProcess = platform::host::LogindPowerManagement::sleepAssertions({
        {"sleep", "GNOME Shell", "Ongoing transfer", "block", 1000, 1201},
        {"shutdown:sleep", "Backup", "Backing up", "block", 1000, 1202},
        {"sleep", "NetworkManager", "Let it disconnect", "delay", 0, 900},
        {"idle:handle-lid-switch", "Video", "Playing", "block", 1000, 1203},
        {"sleeping", "Odd", "Not the word sleep", "block", 1000, 1204},
    });
    ASSERT_EQ(byProcess.size(), 2u);
    const auto& shell = byProcess.at(1201);
    ASSERT_EQ(shell.size(), 1u);
    // Each blocker becomes a dictionary in the form of a macOS power assertion, with the
    // inhibitor's who as its name.
    EXPECT_EQ(shell.front().at("AssertType"), platform::PreferenceValue("PreventSystemSleep"));
    EXPECT_EQ(shell.front().at("AssertLevel"), platform::PreferenceValue(1));
    EXPECT_EQ(shell.front().at("AssertName"), platform::PreferenceValue("GNOME Shell"));
    EXPECT_EQ(byProcess.at(1202).front().at("AssertName"), platform::PreferenceValue("Backup"));
}

namespace {

// Sets an environment variable for the test's length.
class ScopedVariable {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // An empty previous_ means the variable was not set before, so it is removed; a variable that
    // was set to an empty string gets that empty string back.
    ~ScopedVariable() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life, and undo a
    // value still in use.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

// A system bus that takes connections and never says a word, as a hung dbus-daemon does.
class SilentSystemBus {
public:
    // The application comes before listen, because the server's socket notifier needs an event
    // dispatcher. Nothing reads from an accepted connection, so the client's D-Bus handshake goes
    // unanswered. The variable is set last, once the address is known.
    SilentSystemBus() {
        ensureQtApplication();
        const auto socket = folder_.path() / "system_bus_socket";
        listening_ = server_.listen(QString::fromStdString(socket.string()));
        address_ = "unix:path=" + socket.string();
        variable_.emplace("DBUS_SYSTEM_BUS_ADDRESS", address_);
    }
    bool listening() const { return listening_; }
    const std::string& address() const { return address_; }
    // Qt accepts connections from the event loop, so this turns true only after the loop has run.
    bool connected() const { return server_.hasPendingConnections(); }

private:
    // Destruction runs backwards: the variable is restored first, then the server closes, and the
    // folder that holds the socket goes last.
    platform::sim::TemporaryFolder folder_;
    QLocalServer server_;
    bool listening_ = false;
    std::string address_;
    std::optional<ScopedVariable> variable_;
};

// The timeout is in seconds, while the clocks and waits of these tests count milliseconds.
constexpr int boundMilliseconds = static_cast<int>(LogindPowerManagement::callTimeout * 1000);

} // namespace

TEST(LogindPowerManagement, ASilentBusGivesControlBackAtOnceAndNoAnswerWithinTheBound) {
    SilentSystemBus bus;
    ASSERT_TRUE(bus.listening());
    // Built without an address, so it finds the mute bus through the variable that SilentSystemBus
    // has set.
    LogindPowerManagement power;
    QElapsedTimer clock;
    clock.start();
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // answer. A timeout therefore ends as a filled outer and an empty inner one.
    std::optional<std::optional<PowerAssertionsByProcess>> answer;
    power.assertionsByProcess(
        [&](std::optional<PowerAssertionsByProcess> byProcess) { answer = std::move(byProcess); });
    std::optional<std::optional<std::string>> ended;
    ASSERT_TRUE(power.requestSleep([&](std::optional<std::string> refusal) { ended = std::move(refusal); }).ok());
    EXPECT_LT(clock.elapsed(), 500) << "the calls return to the event loop at once";
    EXPECT_FALSE(answer.has_value());

    // The wait allows a second more than the elapsed check below, so an answer that is slightly
    // late fails on its time and not as missing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer && ended; }, boundMilliseconds + 2000));
    EXPECT_TRUE(bus.connected()) << "the bus took the connection";
    // Nine tenths leaves room for timers that fire a little early.
    EXPECT_GE(clock.elapsed(), boundMilliseconds * 9 / 10) << "a silent bus is waited on for the bound";
    // Both calls wait side by side; one after the other they would need twice the bound.
    EXPECT_LT(clock.elapsed(), boundMilliseconds + 1000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
    ASSERT_TRUE(ended.has_value());
    ASSERT_TRUE(ended->has_value()) << "no answer is a refused sleep";
    EXPECT_NE((*ended)->find("No reply"), std::string::npos) << **ended;
}

TEST(LogindPowerManagement, ATerminationWhileTheBusIsSilentEndsAtOnce) {
    SilentSystemBus bus;
    ASSERT_TRUE(bus.listening());
    // Held by pointer so that the object can be destroyed while the clock still runs.
    auto power = std::make_unique<LogindPowerManagement>();
    bool answered = false;
    power->assertionsByProcess([&](std::optional<PowerAssertionsByProcess>) { answered = true; });
    // SIGTERM goes the program's way: through the event loop to the shutdown.
    struct sigaction previous {};
    ::sigaction(SIGTERM, nullptr, &previous);
    QElapsedTimer clock;
    clock.start();
    {
        // The handler quits the loop, which makes exec return 0, while the timer against a hang
        // exits with 1, so the return value tells which of the two ended it.
        platform::host::TerminationSignals termination([](int) { QCoreApplication::quit(); });
        // Raised from inside the loop, because a quit before exec has started would have no
        // effect.
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        // A hang fails the test instead of holding it up.
        QTimer::singleShot(boundMilliseconds * 3, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    ::sigaction(SIGTERM, &previous, nullptr);
    // The list call is still unanswered at this point; destroying the object has to drop it
    // without waiting out the bound.
    power.reset();
    EXPECT_LT(clock.elapsed(), 1000) << "neither the signal nor closing the bus waits on it";
    // One more pass gives a callback that was already queued its chance to run before the flag is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered) << "a call dropped with its bus is not answered";
}

namespace {

// logind on a private bus of the test's own (Debian's dbus-daemon): its inhibitors, and the
// Suspend and LockSession calls it was sent, refused when the test says so.
class FakeLogind final : public QDBusVirtualObject {
public:
    // Returning true claims the message; false leaves it to Qt, which answers with an error. The
    // mutex is the one the setters and getters below take, so a test can change or read the state
    // between calls.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.login1.Manager")) return false;
        std::lock_guard lock(mutex_);
        if (message.member() == QLatin1String("ListInhibitors")) {
            connection.send(message.createReply(QVariant::fromValue(inhibitors_)));
            return true;
        }
        if (message.member() == QLatin1String("Suspend")) {
            // Recorded before the reply goes out and also when refused, so the entry is there once
            // the caller has its answer. It joins signature and argument: a false boolean gives "b
            // false". A call without arguments would read as false too, and only the missing "b"
            // would show it.
            suspends_.push_back(message.signature().toStdString() + " " +
                                (message.arguments().value(0).toBool() ? "true" : "false"));
            connection.send(refusal_
                                ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                           QString::fromStdString(*refusal_))
                                : message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("LockSession")) {
            // Recorded in the same form, so one string argument auto gives "s auto".
            locks_.push_back(message.signature().toStdString() + " " +
                             message.arguments().value(0).toString().toStdString());
            connection.send(refusal_
                                ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                           QString::fromStdString(*refusal_))
                                : message.createReply());
            return true;
        }
        return false;
    }
    // The base class requires it; calls made by name work without a description.
    QString introspect(const QString&) const override { return {}; }

    void setInhibitors(QList<FakeLogindInhibitor> inhibitors) {
        std::lock_guard lock(mutex_);
        inhibitors_ = std::move(inhibitors);
    }
    // With a text, later Suspend and LockSession calls fail with AccessDenied and that text;
    // nullopt lets them succeed again. The setting holds until the next call to this method.
    void refuse(std::optional<std::string> refusal) {
        std::lock_guard lock(mutex_);
        refusal_ = std::move(refusal);
    }
    std::vector<std::string> suspends() const {
        std::lock_guard lock(mutex_);
        return suspends_;
    }
    std::vector<std::string> locks() const {
        std::lock_guard lock(mutex_);
        return locks_;
    }

private:
    // Mutable so that the const getters can lock it; they return copies made under the lock.
    mutable std::mutex mutex_;
    QList<FakeLogindInhibitor> inhibitors_;
    std::optional<std::string> refusal_;
    std::vector<std::string> suspends_;
    std::vector<std::string> locks_;
};

// A private dbus-daemon for the test's length, with the fake logind on it.
class PrivateSystemBus {
public:
    PrivateSystemBus() {
        // Record and list are both registered before the object is offered, because a reply cannot
        // carry a type whose D-Bus signature is unknown.
        qDBusRegisterMetaType<FakeLogindInhibitor>();
        qDBusRegisterMetaType<QList<FakeLogindInhibitor>>();
        bus_.offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &logind_);
    }
    bool ready() const { return bus_.ready(); }
    const std::string& address() const { return bus_.address(); }
    FakeLogind& logind() { return logind_; }

private:
    // Declared before the bus, which is given a pointer to it, so the object is built first and
    // destroyed last.
    FakeLogind logind_;
    PrivateDBus bus_{"system", QStringLiteral("corvane-test-fake-logind")};
};

} // namespace

TEST(LogindPowerManagement, LogindsAnswersComeBackThroughTheEventLoop) {
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.ready()) << "dbus-daemon (Debian's dbus-daemon package) runs a bus for the test";
    bus.logind().setInhibitors({{"sleep", "GNOME Shell", "Ongoing transfer", "block", 1000, 1201},
                                {"sleep", "NetworkManager", "Let it disconnect", "delay", 0, 900},
                                {"shutdown:sleep", "Backup", "Backing up", "block", 1000, 1202}});
    // The address goes in directly here, so the environment's system bus variable is left alone.
    LogindPowerManagement power(bus.address());

    std::optional<std::optional<PowerAssertionsByProcess>> answer;
    power.assertionsByProcess(
        [&](std::optional<PowerAssertionsByProcess> byProcess) { answer = std::move(byProcess); });
    EXPECT_FALSE(answer.has_value()) << "the answer comes from the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, boundMilliseconds * 2));
    ASSERT_TRUE(answer->has_value());
    // The expected records have no reason and uid 0 although the fake sent both, so equality also
    // shows that the conversion leaves those fields out. The delay inhibitor is missing from the
    // expected list.
    EXPECT_EQ(**answer, LogindPowerManagement::sleepAssertions({{"sleep", "GNOME Shell", "", "block", 0, 1201},
                                                                {"shutdown:sleep", "Backup", "", "block", 0, 1202}}));

    // Sleep is asked for without a password prompt; logind's refusal is what the caller sees.
    for (std::optional<std::string> refusal :
         {std::optional<std::string>(), std::optional<std::string>("Access denied")}) {
        bus.logind().refuse(refusal);
        std::optional<std::optional<std::string>> ended;
        ASSERT_TRUE(power.requestSleep([&](std::optional<std::string> given) { ended = std::move(given); }).ok());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, boundMilliseconds * 2));
        // The first round succeeds and must give nullopt, the second must give back the refusal
        // text exactly.
        EXPECT_EQ(*ended, refusal);
    }
    EXPECT_EQ(bus.logind().suspends(), (std::vector<std::string>{"b false", "b false"}));
}

TEST(LogindPowerManagement, TheScreenIsLockedThroughLogindsLockSessionOfTheUsersOwnSession) {
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.ready()) << "dbus-daemon (Debian's dbus-daemon package) runs a bus for the test";
    LogindPowerManagement power(bus.address());
    EXPECT_TRUE(power.locksThroughSessionManager());
    for (std::optional<std::string> refusal :
         {std::optional<std::string>(), std::optional<std::string>("Access denied")}) {
        bus.logind().refuse(refusal);
        std::optional<std::optional<std::string>> ended;
        ASSERT_TRUE(power.lockSession([&](std::optional<std::string> given) { ended = std::move(given); }).ok());
        EXPECT_FALSE(ended.has_value()) << "the answer comes from the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, boundMilliseconds * 2));
        EXPECT_EQ(*ended, refusal);
    }
    // "auto": the caller's session, or the user's graphical one.
    EXPECT_EQ(bus.logind().locks(), (std::vector<std::string>{"s auto", "s auto"}));
    // Neither locking round may have been sent as a Suspend.
    EXPECT_TRUE(bus.logind().suspends().empty());
}

// Qt's tray and menu bar ask the session bus without a bound: one that never answers is given
// up on, and Qt's clients then fail at once instead of holding the start.
TEST(SessionBusCheck, ASilentSessionBusIsGivenUpOnAndQtsClientsThenFailAtOnce) {
    SilentSystemBus silent;
    ASSERT_TRUE(silent.listening());
    // Restores the variable at the end even though the check below overwrites it. The mute
    // socket's address is used for the session bus here, although its class sets the system one.
    ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", silent.address());
    std::optional<bool> answered;
    QElapsedTimer clock;
    clock.start();
    platform::host::checkSessionBus([&](bool given) { answered = given; }, 0.5);
    EXPECT_FALSE(answered.has_value()) << "the answer comes from the event loop";
    // Half of the 0.5 second bound, so a check that blocked until its bound would fail.
    EXPECT_LT(clock.elapsed(), 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 3000));
    EXPECT_FALSE(*answered);
    // Giving up replaces the address in the environment, so clients that look it up later get the
    // substitute and not the mute socket.
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), platform::host::unansweringSessionBus);

    const QString name = QStringLiteral("corvane-test-given-up-session");
    clock.restart();
    // A connection under a new name reads the address now, while the shared session connection
    // could have been opened earlier with another one.
    EXPECT_FALSE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name).isConnected());
    EXPECT_LT(clock.elapsed(), 1000);
    // Qt keeps named connections in a registry of its own, so the name is released explicitly.
    QDBusConnection::disconnectFromBus(name);
}

TEST(SessionBusCheck, ASessionBusThatAnswersIsLeftAsItIs) {
    // The check needs only a bus that answers; the fake logind on it plays no part.
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.ready());
    ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", bus.address());
    std::optional<bool> answered;
    // The bound of 2 seconds lies inside the 3 second wait, so even a timeout would be reported
    // and fail on its value.
    platform::host::checkSessionBus([&](bool given) { answered = given; }, 2.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 3000));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), bus.address());
}

} // namespace corvane
