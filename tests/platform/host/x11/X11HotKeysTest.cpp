// System-wide hot keys on X11: key grabs on the root window, pressed through XTest.
#include "TestXWindow.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/host/x11/X11HotKeys.h"
#include "platform/host/x11/XConnection.h"
#include "platform/host/x11/XTestEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace corvane {

namespace {

using platform::HotKeyService;

constexpr std::uint32_t lentora = 0x4C4E5452; // "LNTR"
// Codes in the Mac's virtual key numbering, not X keycodes; the 63 used for fn further down
// belongs to it too.
constexpr std::uint16_t keyU = 32, keyK = 40, capsLock = 57;

class X11HotKeysTest : public testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use
    // `connection` and `hotKeys` without checking them. Of each id the handler keeps only the
    // number.
    void SetUp() override {
        std::string why;
        connection = platform::host::XConnection::open(why);
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        hotKeys = std::make_unique<platform::host::X11HotKeys>(connection);
        ASSERT_TRUE(hotKeys->installHandler([this](const platform::HotKeyID& id) {
            pressed.push_back(id.id);
            return HotKeyService::noErr;
        }));
    }

    // Both events carry the same flags. A failed assertion leaves only this helper: the test goes
    // on and shows it as a missing press.
    void press(std::uint16_t keyCode, std::uint64_t flags) {
        for (bool down : {true, false}) {
            auto event = keyboard.createKeyboardEvent(std::nullopt, keyCode, down);
            ASSERT_TRUE(event);
            event->flags = flags;
            keyboard.post(*event, platform::EventTarget::hidEventTap());
        }
    }

    // Reads the connection until `count` presses reached the handler, or `seconds` passed.
    void waitForPresses(std::size_t count, double seconds = 5) {
        // `count` is the total since the test began, not the number of further presses. Running
        // out of time is not reported, so callers check `pressed` afterwards.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pressed.size() < count && std::chrono::steady_clock::now() < deadline) {
            connection->waitAndDispatch(0.05);
        }
    }

    std::shared_ptr<platform::host::XConnection> connection;
    std::unique_ptr<platform::host::X11HotKeys> hotKeys;
    platform::host::XTestEvents keyboard{[](std::string_view) {}};
    std::vector<std::uint32_t> pressed;
};

} // namespace

TEST_F(X11HotKeysTest, APressReachesTheHandlerAlsoWithCapsLockOnUntilUnregistered) {
    auto registration = hotKeys->registerHotKey(keyU, HotKeyService::controlKey | HotKeyService::optionKey,
                                                {lentora, 5});
    ASSERT_EQ(registration.status, HotKeyService::noErr);
    ASSERT_TRUE(registration.ref);

    press(keyU, KeyCombo::maskControl | KeyCombo::maskAlternate);
    waitForPresses(1);
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{5});

    // Caps Lock counts as a modifier on X; the hot key works with it on.
    press(capsLock, 0);
    press(keyU, KeyCombo::maskControl | KeyCombo::maskAlternate);
    waitForPresses(2);
    // Caps Lock is a toggle: without this second press it would stay on for whatever uses the
    // display next.
    press(capsLock, 0);
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{5, 5}));

    // Another modifier makes another combination.
    press(keyU, KeyCombo::maskControl | KeyCombo::maskAlternate | KeyCombo::maskShift);
    EXPECT_EQ(hotKeys->unregisterHotKey(*registration.ref), HotKeyService::noErr);
    press(keyU, KeyCombo::maskControl | KeyCombo::maskAlternate);
    // One wait covers both the Shift press and the press after unregistering. It asks for a third
    // press that must not come, so it lasts the full half second and the size stays 2.
    waitForPresses(3, 0.5);
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(hotKeys->unregisterHotKey(*registration.ref), HotKeyService::eventHotKeyInvalidErr);
}

TEST_F(X11HotKeysTest, ACombinationAnotherClientHoldsIsReportedAsTaken) {
    std::string why;
    auto other = TestXWindow::open("grabber", "Grabber", 900201, why);
    ASSERT_TRUE(other) << why;
    // Only one X client at a time can grab a key with given modifiers on a window. This window has
    // its own connection, so the registration below meets a grab that another client holds.
    ASSERT_TRUE(other->grabKey("k", "Control+Alt"));

    auto taken = hotKeys->registerHotKey(keyK, HotKeyService::controlKey | HotKeyService::optionKey, {lentora, 8});
    EXPECT_EQ(taken.status, HotKeyService::eventHotKeyExistsErr);
    EXPECT_FALSE(taken.ref);
    // Nothing of it stays grabbed: once the other client lets go, it registers.
    other.reset();
    connection->sync();
    auto free = hotKeys->registerHotKey(keyK, HotKeyService::controlKey | HotKeyService::optionKey, {lentora, 8});
    EXPECT_EQ(free.status, HotKeyService::noErr);
    // The status alone would not show that the key is really grabbed; the press has to arrive as
    // well.
    press(keyK, KeyCombo::maskControl | KeyCombo::maskAlternate);
    waitForPresses(1);
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{8});
}

TEST_F(X11HotKeysTest, AKeyTheKeyboardCannotTypeIsInvalid) {
    // fn has no X key.
    EXPECT_EQ(hotKeys->registerHotKey(63, HotKeyService::controlKey, {lentora, 1}).status,
              HotKeyService::eventHotKeyInvalidErr);
}

} // namespace corvane
