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
inline constexpr std::uint16_t shiftKey = 56;
inline constexpr std::uint16_t rightShiftKey = 60;

// Presses and releases one of the program's key codes through the event port.
inline void tapKey(platform::EventServices& events, std::uint16_t keyCode) {
    for (bool down : {true, false}) {
        events.post(*events.createKeyboardEvent(std::nullopt, keyCode, down), platform::EventTarget::hidEventTap());
    }
}

inline bool focusKeyboard(TestWaylandClient& client, platform::EventServices& events, const WaitFor& wait) {
    auto tap = [&](std::uint16_t keyCode) { tapKey(events, keyCode); };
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
// KWin takes seconds to answer a program it grants fake input: a connection waits this long for it.
inline constexpr double kwinAnswerSeconds = 10.0;

inline bool fakeInputOffered() {
    std::string why;
    auto connection = platform::host::WaylandConnection::open(why, std::nullopt, kwinAnswerSeconds);
    return connection && connection->offered(platform::host::KWinFakeInput::interfaceName).has_value();
}

// KWin offers fake input to the programs whose desktop entry names it, as the installed entry of
// corvane does: this test program gets such an entry for the test's length. KWin reads the
// entries' cache, which kbuildsycoca5 rebuilds, and looks for a new one at most every second and a
// half: the grant waits, with a bound, until KWin sees it come, and at the end go.
class FakeInputGrant {
public:
    // Grants this test program, and the other programs named (by their path), KWin's fake input;
    // `pause` waits a while on the session (about a quarter second) between looks.
    FakeInputGrant(std::function<void()> pause, const std::vector<std::string>& others = {})
        : pause_(std::move(pause)) {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (!data) return;
        const auto folder = std::filesystem::path(data) / "applications";
        std::filesystem::create_directories(folder);
        std::vector<std::string> programs{"/proc/self/exe"};
        programs.insert(programs.end(), others.begin(), others.end());
        for (std::size_t index = 0; index < programs.size(); ++index) {
            entries_.push_back(folder / ("corvane-kwin-fake-input-test-" + std::to_string(index) + ".desktop"));
            std::ofstream(entries_.back())
                << "[Desktop Entry]\nType=Application\nName=Corvane test\nExec="
                << std::filesystem::canonical(programs[index]).string()
                << "\nNoDisplay=true\nX-KDE-Wayland-Interfaces=" << platform::host::KWinFakeInput::interfaceName
                << "\n";
        }
        // The entries are in one cache: once this program is offered the interface, so are the others.
        granted_ = rebuildCache() && until(true);
    }
    explicit FakeInputGrant(TestWaylandClient& client)
        : FakeInputGrant([&client] { client.waitFor([] { return false; }, 250); }) {}
    ~FakeInputGrant() {
        if (entries_.empty()) return;
        for (const auto& entry : entries_) std::filesystem::remove(entry);
        if (rebuildCache()) until(false);
    }
    FakeInputGrant(const FakeInputGrant&) = delete;
    FakeInputGrant& operator=(const FakeInputGrant&) = delete;

    bool granted() const { return granted_; }

private:
    static bool rebuildCache() { return std::system("kbuildsycoca5 --noincremental >/dev/null 2>&1") == 0; }
    // Looks, with a bound, until the offer is as wanted.
    bool until(bool offered) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (fakeInputOffered() == offered) return true;
            pause_();
        }
        return false;
    }

    std::function<void()> pause_;
    std::vector<std::filesystem::path> entries_;
    bool granted_ = false;
};

} // namespace corvane::test
