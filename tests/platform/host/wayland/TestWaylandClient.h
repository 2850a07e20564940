#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::test {

// A Wayland program of the tests' own: one full-screen window that logs the keys, buttons and
// scroll steps it receives, by the kernel's codes, while it has the focus. The seat's keyboard and
// pointer are taken when the compositor announces them (a headless seat has none until the first
// event is injected).
class TestWaylandClient {
public:
    struct Key {
        std::uint32_t code;
        bool down;
        friend bool operator==(const Key&, const Key&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Key& key) {
            return out << key.code << (key.down ? " down" : " up");
        }
    };
    struct Button {
        std::uint32_t code;
        bool down;
        double x;
        double y;
    };
    struct Scroll {
        std::uint32_t axis; // 0 vertical, 1 horizontal
        double value;       // Wayland's axis units, positive down or right
    };

    // Connects to $WAYLAND_DISPLAY and maps the window; `connected()` says whether it worked.
    TestWaylandClient();
    ~TestWaylandClient();
    TestWaylandClient(const TestWaylandClient&) = delete;
    TestWaylandClient& operator=(const TestWaylandClient&) = delete;

    bool connected() const;
    // Why the connection failed or broke; empty while it is fine.
    std::string problem() const;
    // Reads and handles the compositor's events until `done` holds or the deadline passes.
    bool waitFor(const std::function<bool()>& done, int milliseconds);

    bool mapped() const;
    bool keyboardFocused() const;
    // Whether the pointer is over the window.
    bool pointerInside() const;
    const std::vector<Key>& keys() const;
    const std::vector<Button>& buttons() const;
    const std::vector<Scroll>& scrolls() const;
    // The keys received after the first `from`.
    std::vector<Key> keysSince(std::size_t from) const;
    // The vertical scrolling received, summed (positive down).
    double scrolledDown() const;

    // The connection's state, for the compositor's callbacks.
    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace corvane::test
