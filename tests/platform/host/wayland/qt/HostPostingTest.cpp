/*
 * Starts the program's host services inside a live Wayland session and checks which route they
 * choose for posting events under GNOME and KDE. HostPosting joins the pieces: it owns the client
 * window, makes the services over a temporary home folder, and runs Qt's loop and the client's
 * reading in turn. Where keys are posted, they go out through the services' event port and are
 * compared with what the client received. The client must be connected and mapped before its focus
 * and keys can be waited for.
 */
#include "platform/host/wayland/TestWaylandClient.h"
#include "platform/host/wayland/WaylandSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/HostServices.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace corvane {

namespace {

using platform::host::EventPostingRoute;
using platform::host::HostServices;

// The program's host services started inside the compositor's session, as corvane starts them, and
// a window of the tests' own that has the focus.
class HostPosting {
public:
    HostPosting() { ensureQtApplication(); }

    // The caller owns the services. The tests declare them after the HostPosting, so they are
    // destroyed before the temporary folder whose path they were given.
    std::unique_ptr<HostServices> start() {
        return std::make_unique<HostServices>(home_.path(), [](const char* name) { return std::getenv(name); });
    }

    // Runs the program's event loop and reads the window's events until `done` holds or the bound
    // passes.
    bool waitFor(const std::function<bool()>& done, int milliseconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            // The small bound of 10 returns control to processEvents soon, so neither side waits
            // long for the other.
            if (client.waitFor(done, 10)) return true;
        }
        // One last look, for a condition that came true in the final turn or a bound of zero.
        return done();
    }

    // Posts ctrl+shift+k through the services' event port once the window has the keyboard, and
    // says whether the window received exactly that.
    void expectControlShiftK(platform::EventServices& events) {
        ASSERT_TRUE(test::focusKeyboard(client, events, [&](const std::function<bool()>& done, int milliseconds) {
            return waitFor(done, milliseconds);
        })) << "the window has the keyboard focus";
        // Counted only once the window has focus, so keys logged while gaining it are left out.
        // Three keys pressed and released make the six awaited below.
        const auto before = client.keys().size();
        platform::ManualScheduler scheduler;
        KeyPoster(events, scheduler).postPlain(*parseKeyCombo("ctrl+shift+k"));
        ASSERT_TRUE(waitFor([&] { return client.keys().size() >= before + 6; }, 5000));
        EXPECT_EQ(client.keysSince(before), test::controlShiftKKeys());
    }

    test::TestWaylandClient client;

private:
    platform::sim::TemporaryFolder home_;
};

} // namespace

TEST(MutterHostServices, GnomesRemoteDesktopIsChosenAtStartAndKeysReachTheFocusedWindow) {
    ASSERT_EQ(test::currentDesktop(), "GNOME") << "run under scripts/with-wayland --compositor mutter";
    HostPosting session;
    ASSERT_TRUE(session.client.connected()) << session.client.problem();
    ASSERT_TRUE(session.waitFor([&] { return session.client.mapped(); }, 5000));
    auto host = session.start();
    EXPECT_EQ(host->postingRoute(), EventPostingRoute::gnomeRemoteDesktop);
    ASSERT_NE(host->services().events, nullptr);
    session.expectControlShiftK(*host->services().events);
}

TEST(KWinHostServices, KWinsFakeInputIsChosenAtStartAndKeysReachTheFocusedWindow) {
    ASSERT_EQ(test::currentDesktop(), "KDE") << "run under scripts/with-wayland --compositor kwin";
    HostPosting session;
    ASSERT_TRUE(session.client.connected()) << session.client.problem();
    ASSERT_TRUE(session.waitFor([&] { return session.client.mapped(); }, 5000));
    // The route is chosen when the services start, so the grant has to be there first. It is held
    // until the test ends, past the posting.
    test::FakeInputGrant grant(session.client);
    ASSERT_TRUE(grant.granted());
    auto host = session.start();
    EXPECT_EQ(host->postingRoute(), EventPostingRoute::kwinFakeInput);
    session.expectControlShiftK(*host->services().events);
}

TEST(KWinHostServices, WithoutTheGrantThePortalIsChosen) {
    ASSERT_EQ(test::currentDesktop(), "KDE") << "run under scripts/with-wayland --compositor kwin";
    HostPosting session;
    ASSERT_TRUE(session.client.connected()) << session.client.problem();
    // No FakeInputGrant is made here, which is the one difference that matters from the test
    // above; no key is posted either, only the choice is checked.
    auto host = session.start();
    EXPECT_EQ(host->postingRoute(), EventPostingRoute::remoteDesktopPortal);
}

} // namespace corvane
