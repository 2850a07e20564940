#pragma once

#include "platform/PlainEventServices.h"
#include "platform/host/wayland/InputRoute.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// Posting keys, mouse buttons and scrolls into a Wayland session through one input route.
//
//  - Keys go by the program's (macOS) key codes to the kernel's codes of the keys at the same
//    place on a PC keyboard. The modifiers an event's flags name (by the key-combo modifier table)
//    and that this service does not hold already go down before the key and come up after it, in
//    the reverse order. Modifier keys posted themselves go down and up as posted.
//  - Mouse events move the pointer to their location and press or release their button; scroll
//    events turn into wheel clicks, one a line, one per 10 pixels.
//  - A compositor does not tell other programs which modifiers are down: the flags state is the
//    modifiers this service holds.
//
// The route opens on first use. When it cannot open, or breaks later, `say` hears one line that
// says why, the keys and buttons still down are let go where the route still takes them, and
// events are dropped from then on. On destruction the keys and buttons it holds are released.
// Main thread.
class WaylandEvents final : public PlainEventServices {
public:
    using Say = std::function<void(std::string_view line)>;
    // Each key this service presses, by its kernel code, with the tag of the event it serves.
    using KeyNoted = std::function<void(std::uint16_t code, std::int64_t tag)>;

    WaylandEvents(std::unique_ptr<InputRoute> route, Say say);
    ~WaylandEvents() override;
    WaylandEvents(const WaylandEvents&) = delete;
    WaylandEvents& operator=(const WaylandEvents&) = delete;

    // Whether events can be posted (opens the route on the first call).
    bool available();
    const InputRoute& route() const { return *route_; }

    void setKeyNoted(KeyNoted noted) { noted_ = std::move(noted); }

    std::uint64_t flagsState(EventSourceState state) override;
    bool preflightPostEventAccess() override;
    bool requestPostEventAccess() override;

private:
    enum class State { unopened, open, broken };

    void failed(const std::string& why);
    void releaseAll();
    bool readyToPost() override { return available(); }
    void postKey(const KeyboardEvent& event) override;
    void postMouse(const MouseEvent& event) override;
    void postScroll(const ScrollEvent& event) override;
    // Flushing may find the route broken, which lets go of what it holds.
    void sendPosted() override {
        if (state_ == State::open) route_->flush();
    }

    std::unique_ptr<InputRoute> route_;
    Say say_;
    KeyNoted noted_;
    State state_ = State::unopened;
    // Keys and buttons down because of this service, to be let go at the end.
    std::set<std::uint16_t> keysDown_;
    std::set<std::uint16_t> buttonsDown_;
    // For each key down: the modifier keys pressed for it, in the order they went down.
    std::map<std::uint16_t, std::vector<std::uint16_t>> pressedAround_;
    std::array<int, 2> pixelRemainder_{};
};

} // namespace platform::host

} // namespace corvane
