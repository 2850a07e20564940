// The non-blocking bus connection as a service: owning a name, serving an object, answering a
// call later or refusing it, on a private bus.
#include "platform/host/dbus/AsyncBus.h"
#include "support/PrivateDBusDaemon.h"

#include <QTest>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <optional>
#include <string>

namespace corvane {

namespace {

using platform::host::AsyncBus;

// Milliseconds, as qWaitFor counts them. The wait ends as soon as its condition holds, so only a
// failing test spends the whole bound.
constexpr int busBound = 5000;

class AsyncBusServingTest : public testing::Test {
protected:
    // The connections are members, so they are constructed before this check. A fatal failure here
    // keeps the test body from running against a daemon that never started.
    void SetUp() override { ASSERT_TRUE(daemon.started()); }

    // Calls Echo(s) on the served object from `caller`; the answer's text, or the error's.
    struct Answer {
        // Set for any reply. Without it, "no reply yet" could not be told from a reply that
        // carried neither an error nor a readable string, as both optionals are empty in either
        // case.
        bool came = false;
        std::optional<std::string> text;
        std::optional<std::string> error;
    };
    // Returns before the reply is in. The reply handler shares ownership of the answer, so it has
    // somewhere to write even if the test has let go of its pointer. The text is captured by copy,
    // as the argument may be a temporary.
    std::shared_ptr<Answer> echo(AsyncBus& caller, const std::string& text) {
        auto answer = std::make_shared<Answer>();
        caller.call(
            {"org.example.Served", "/org/example/Served", "org.example.Served", "Echo"},
            [text](sd_bus_message* m) { return sd_bus_message_append(m, "s", text.c_str()); }, 5,
            [answer](Result<sd_bus_message*> reply) {
                answer->came = true;
                const char* read = nullptr;
                if (!reply) {
                    answer->error = reply.error().description;
                } else if (sd_bus_message_read(*reply, "s", &read) > 0) {
                    // The pointer read lies inside the reply message, so the text is copied into
                    // the answer while the message is at hand.
                    answer->text = read;
                }
            });
        return answer;
    }

    // Declared before the two connections, so the daemon is there when they are constructed and
    // outlives them at destruction.
    PrivateDBusDaemon daemon{"session"};
    AsyncBus server{daemon.address()};
    AsyncBus caller{daemon.address()};
};

} // namespace

TEST_F(AsyncBusServingTest, ANamedObjectAnswersACallLaterWithTheCallersName) {
    // Empty until the callback runs, which keeps "not answered yet" apart from a failed Status.
    std::optional<Status> owned;
    server.requestName("org.example.Served", [&](Status status) { owned = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return owned.has_value(); }, busBound));
    ASSERT_TRUE(*owned) << owned->error().description;
    // The handler only stores the call. The stored copy is what the test reads and answers after
    // the handler has returned.
    std::vector<AsyncBus::IncomingCall> calls;
    auto serving = server.serve("/org/example/Served",
                                [&](const AsyncBus::IncomingCall& call) { calls.push_back(call); });
    ASSERT_TRUE(serving);

    auto answer = echo(caller, "hello");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, busBound));
    EXPECT_EQ(calls[0].member, "Echo");
    EXPECT_EQ(calls[0].interface, "org.example.Served");
    // A connection's unique bus name starts with a colon. The caller here never asks for a name of
    // its own.
    EXPECT_TRUE(calls[0].sender.starts_with(":")) << calls[0].sender;
    // Not answered yet: the caller waits.
    EXPECT_FALSE(QTest::qWaitFor([&] { return answer->came; }, 100));
    const char* text = nullptr;
    ASSERT_GT(sd_bus_message_read(calls[0].message.get(), "s", &text), 0);
    const std::string echoed = std::string(text) + " back";
    server.reply(calls[0], [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", echoed.c_str()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->came; }, busBound));
    EXPECT_EQ(answer->text, "hello back");
}

// Here the answer is given from within the handler, where the test above gives it after the
// handler has returned.
TEST_F(AsyncBusServingTest, ARefusedCallGetsTheErrorAndAStoppedObjectIsGone) {
    std::optional<Status> owned;
    server.requestName("org.example.Served", [&](Status status) { owned = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return owned.has_value(); }, busBound));
    auto serving = server.serve("/org/example/Served", [&](const AsyncBus::IncomingCall& call) {
        server.refuse(call, "org.freedesktop.DBus.Error.AccessDenied", "Not you.");
    });
    ASSERT_TRUE(serving);
    auto refused = echo(caller, "hello");
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused->came; }, busBound));
    EXPECT_EQ(refused->error, "Not you.");

    // Only the object is withdrawn and the name is not given up. The second call must still end in
    // an error, but not in the handler's own text.
    server.stopServing(*serving);
    auto gone = echo(caller, "hello");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone->came; }, busBound));
    ASSERT_TRUE(gone->error);
    EXPECT_NE(*gone->error, "Not you.");
}

TEST_F(AsyncBusServingTest, ANameAnotherConnectionOwnsIsRefusedWithoutQueueing) {
    std::optional<Status> first;
    std::optional<Status> second;
    server.requestName("org.example.Served", [&](Status status) { first = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, busBound));
    // The first request has finished by now. Sent together, the two could be settled in either
    // order and the test could not say which connection must lose.
    caller.requestName("org.example.Served", [&](Status status) { second = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, busBound));
    EXPECT_TRUE(*first);
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error().description, "Another program owns the bus name org.example.Served");
    // Asked again by its owner, it stays the owner's.
    std::optional<Status> again;
    server.requestName("org.example.Served", [&](Status status) { again = status; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.has_value(); }, busBound));
    EXPECT_TRUE(*again);
}

} // namespace corvane
