#pragma once

#include "TestWaylandClient.h"

#include "platform/EventServices.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace corvane::test {

// The desktop that scripts/with-wayland started ("KDE", "GNOME", "sway"); empty outside it.
inline std::string currentDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop ? desktop : "";
}

// What a window receives of ctrl+shift+k: the modifiers around the key, by the kernel's codes.
inline std::vector<TestWaylandClient::Key> controlShiftKKeys() {
    return {{KEY_LEFTCTRL, true}, {KEY_LEFTSHIFT, true},  {KEY_K, true},
            {KEY_K, false},       {KEY_LEFTSHIFT, false}, {KEY_LEFTCTRL, false}};
}

// Waits, with a bound in milliseconds, until the condition holds: reading the compositor's
// events, and whatever else the test's loop must run.
using WaitFor = std::function<bool(const std::function<bool()>& done, int milliseconds)>;

// Gives the window the keyboard and waits until every key posted before has arrived. A headless
// seat gets its keyboard with the first key posted, and a window binds the keyboard only once the
// seat has one: a Shift tap makes it; then a tap of the right Shift key marks the end, and once its
// release has come, nothing posted earlier is still on its way.
inline bool focusKeyboard(TestWaylandClient& client, platform::EventServices& events, const WaitFor& wait) {
    auto tap = [&](std::uint16_t keyCode) {
        for (bool down : {true, false}) {
            events.post(*events.createKeyboardEvent(std::nullopt, keyCode, down), platform::EventTarget::hidEventTap());
        }
    };
    constexpr std::uint16_t shiftKey = 56;
    constexpr std::uint16_t rightShiftKey = 60;
    tap(shiftKey);
    if (!wait([&] { return client.keyboardFocused(); }, 5000)) return false;
    const auto from = client.keys().size();
    tap(rightShiftKey);
    return wait(
        [&] {
            const auto keys = client.keysSince(from);
            return std::find(keys.begin(), keys.end(), TestWaylandClient::Key{KEY_RIGHTSHIFT, false}) != keys.end();
        },
        5000);
}

// Whether KWin offers its fake input to this program now.
inline bool fakeInputOffered() {
    std::string why;
    auto connection = platform::host::WaylandConnection::open(why);
    return connection && connection->offered(platform::host::KWinFakeInput::interfaceName).has_value();
}

// KWin offers fake input to the programs whose desktop entry names it, as the installed entry of
// corvane does: this test program gets such an entry for the test's length. KWin reads the
// entries' cache, which kbuildsycoca5 rebuilds, and looks for a new one at most every second and a
// half: the grant waits, with a bound, until KWin sees it come, and at the end go.
class FakeInputGrant {
public:
    explicit FakeInputGrant(TestWaylandClient& client) : client_(client) {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (!data) return;
        const auto folder = std::filesystem::path(data) / "applications";
        std::filesystem::create_directories(folder);
        entry_ = folder / "corvane-kwin-fake-input-test.desktop";
        std::ofstream(entry_) << "[Desktop Entry]\nType=Application\nName=Corvane test\nExec="
                              << std::filesystem::canonical("/proc/self/exe").string()
                              << "\nNoDisplay=true\nX-KDE-Wayland-Interfaces="
                              << platform::host::KWinFakeInput::interfaceName << "\n";
        granted_ = rebuildCache() && until(true);
    }
    ~FakeInputGrant() {
        if (entry_.empty()) return;
        std::filesystem::remove(entry_);
        if (rebuildCache()) until(false);
    }
    FakeInputGrant(const FakeInputGrant&) = delete;
    FakeInputGrant& operator=(const FakeInputGrant&) = delete;

    bool granted() const { return granted_; }

private:
    static bool rebuildCache() { return std::system("kbuildsycoca5 --noincremental >/dev/null 2>&1") == 0; }
    // Waits on the compositor, a quarter second at a time, until the offer is as wanted.
    bool until(bool offered) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (fakeInputOffered() == offered) return true;
            client_.waitFor([] { return false; }, 250);
        }
        return false;
    }

    TestWaylandClient& client_;
    std::filesystem::path entry_;
    bool granted_ = false;
};

} // namespace corvane::test
