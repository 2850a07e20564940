#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// A Wayland compositor of the tests' own that offers one output ("FAKE-1", wl_output version 4),
// a seat, and the wlroots foreign-toplevel list at the version asked, on a socket of its own in
// XDG_RUNTIME_DIR, served from a thread of its own. The test makes windows and sends their news
// as a compositor would, byte for byte as it wants them, and the compositor answers the requests
// it gets as sway would (minimise, full screen and activation show in the window's next state,
// close closes), writing down each one. Its calls wait, with a bound, until the compositor
// has done them.
class ForeignToplevelCompositor {
public:
    // The protocol's states, as the protocol numbers them.
    enum State : std::uint32_t { maximized = 0, minimized = 1, activated = 2, fullScreen = 3 };

    explicit ForeignToplevelCompositor(std::uint32_t managerVersion);
    ~ForeignToplevelCompositor();
    ForeignToplevelCompositor(const ForeignToplevelCompositor&) = delete;
    ForeignToplevelCompositor& operator=(const ForeignToplevelCompositor&) = delete;

    // The socket's name (for WAYLAND_DISPLAY); empty when none could be made.
    const std::string& socketName() const;
    // The version the program bound the list at; 0 before it did.
    std::uint32_t boundVersion();

    // A window: its handle, title, app id, the output, the states and "done". Its number.
    int open(const std::string& appId, const std::string& title, const std::vector<std::uint32_t>& states = {});
    // News of a window, each followed by "done" only when asked.
    void sendTitle(int window, const std::string& title, bool done);
    // The states as raw bytes of the array (a list of 32-bit values, or any bytes at all).
    void sendStateBytes(int window, const std::string& bytes, bool done);
    void sendStates(int window, const std::vector<std::uint32_t>& states, bool done);
    void sendDone(int window);
    void sendClosed(int window);
    // The list ends (the compositor's "finished").
    void finish();

    // The requests it got, one line each ("set_minimized 1", "activate 2"), in order.
    std::vector<std::string> requests();

    struct Server;

private:
    std::unique_ptr<Server> server_;
};

} // namespace corvane::test
