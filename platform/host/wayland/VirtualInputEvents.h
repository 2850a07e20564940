#pragma once

#include "platform/PlainEventServices.h"
#include "platform/host/wayland/PostingKeymap.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct zwp_virtual_keyboard_v1;
struct zwlr_virtual_pointer_v1;

namespace corvane {

namespace platform::host {

// Posting keys, mouse buttons and scrolls on a wlroots compositor (sway, Hyprland, labwc, river,
// wayfire) through its virtual-input protocols, as if typed and clicked on a keyboard and mouse
// of the seat:
//
//  - Keys go through a virtual keyboard (zwp_virtual_keyboard_v1) that carries the program's own
//    keymap (PostingKeymap), so each key of a combination types its symbol whatever the user's
//    layout. The modifiers an event's flags name (ctrl → Control, opt → Alt, shift → Shift,
//    cmd → Super) and that this keyboard does not hold already are pressed before a key goes down
//    and released after it comes up; modifier keys posted themselves go down and up as posted.
//  - Mouse events move the pointer to their location (global coordinates, origin at the top left
//    of the layout) and press or release their button through a virtual pointer
//    (zwlr_virtual_pointer_v1); scrolls are wheel steps, one a line, one per 10 pixels.
//  - The compositor decides where input goes: events meant for one process go to the focused
//    surface like every other; the Dock's gesture events have no Wayland form and are dropped.
//
// The keyboard and the pointer are made on first use. What the compositor does not offer is said
// once in one line through `say` (no seat, no virtual keyboard, no virtual pointer), and so is the
// end of the connection; from then on the events it cannot post are dropped, and the access
// checks answer false, so the action writes its failure line.
//
// Keys, buttons and modifiers it still holds are released when it goes. Main thread.
class VirtualInputEvents final : public PlainEventServices {
public:
    using Say = std::function<void(std::string_view line)>;
    // Hears each key it presses, as the compositor's clients see the key (its keymap key code)
    // with the event's tag: X clients under XWayland get these keys as their own keyboard's.
    using KeyNoted = std::function<void(std::uint32_t keyCode, std::int64_t tag)>;

    // The protocols it posts through.
    static constexpr std::string_view keyboardInterface = "zwp_virtual_keyboard_manager_v1";
    static constexpr std::string_view pointerInterface = "zwlr_virtual_pointer_manager_v1";

    VirtualInputEvents(std::shared_ptr<WaylandConnection> connection, Say say);
    ~VirtualInputEvents() override;
    VirtualInputEvents(const VirtualInputEvents&) = delete;
    VirtualInputEvents& operator=(const VirtualInputEvents&) = delete;

    // Whether keys can be posted (makes the keyboard and the pointer on the first call).
    bool available();
    void setKeyNoted(KeyNoted noted) { keyNoted_ = std::move(noted); }

    // The modifiers this keyboard holds now: the compositor tells no program what other
    // keyboards hold.
    std::uint64_t flagsState(EventSourceState state) override;
    bool preflightPostEventAccess() override { return available(); }
    bool requestPostEventAccess() override { return available(); }

private:
    void start();
    bool connected();
    bool readyToPost() override;
    void postKey(const KeyboardEvent& event) override;
    void sendKey(std::uint32_t key, bool down, std::int64_t tag);
    void postMouse(const MouseEvent& event) override;
    void postScroll(const ScrollEvent& event) override;
    void sendPosted() override { connection_->flush(); }
    void releaseAll();
    std::uint32_t now() const;

    std::shared_ptr<WaylandConnection> connection_;
    Say say_;
    KeyNoted keyNoted_;
    bool started_ = false;
    bool saidLost_ = false;
    std::unique_ptr<PostingKeymap> keymap_;
    PostingKeymap::Modifiers modifiers_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    // Keys (evdev codes) and buttons (evdev codes) down because of this service.
    std::set<std::uint32_t> keysDown_;
    std::set<std::uint32_t> buttonsDown_;
    // For each key down: the modifier keys pressed for it, in the order they went down.
    std::map<std::uint32_t, std::vector<std::uint32_t>> pressedAround_;
    std::array<int, 3> pixelRemainder_{};
};

} // namespace platform::host

} // namespace corvane
