#pragma once

#include "platform/PlainEventServices.h"
#include "platform/host/x11/OwnKeyPosts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// Posting keys, mouse buttons and scrolls through the X server's XTest extension, as if typed
// and clicked on this machine's own keyboard and mouse.
//
//  - Keys go by the program's (macOS) key codes through a table to X key symbols, then to the
//    server's key codes; a symbol the keyboard map lacks gets a spare key code for the time the
//    service lives. The modifiers an event's flags name (by the key-combo modifier table:
//    ctrl → Control, opt → Alt, shift → Shift, cmd → Super) and that are not down already are pressed before a key goes
//    down and released after it comes up. Modifier keys posted themselves go down and up as posted.
//  - Mouse events move the pointer to their location (global coordinates, origin at the top left
//    of the main screen, as X's root window has it) and press or release their button; scroll
//    events turn into wheel button clicks (buttons 4/5 vertically, 6/7 sideways), one a line,
//    one per 10 pixels.
//  - X has no way to post to one process or to carry a tag: events meant for a process go where
//    the keyboard focus is, like every other; the Dock's gesture events have no X form and are
//    dropped.
//
// The display (by default $DISPLAY) is opened on first use. When it cannot be reached — no X
// display at all, as in a Wayland-only session, or a server without XTest — posting is
// unavailable: `say` hears one line that says why, and posted events are dropped.
//
// On destruction the keys and buttons it still holds are released. Main thread.
class XTestEvents final : public PlainEventServices {
public:
    using Say = std::function<void(std::string_view line)>;

    explicit XTestEvents(Say say, std::optional<std::string> display = std::nullopt);
    ~XTestEvents() override;
    XTestEvents(const XTestEvents&) = delete;
    XTestEvents& operator=(const XTestEvents&) = delete;

    // Whether events can be posted (reaches the display on the first call).
    bool available();

    // The modifiers down on the X server now (whoever pressed them), as event flags.
    std::uint64_t flagsState(EventSourceState state) override;
    bool preflightPostEventAccess() override;
    bool requestPostEventAccess() override;

    // Where each key it presses is noted with the event's tag, so that the input watcher can
    // tell these keys from the user's.
    void setOwnPosts(std::shared_ptr<OwnKeyPosts> posts) { ownPosts_ = std::move(posts); }

    // The X key symbol for one of the program's key codes; none for keys X has no symbol for
    // (fn). Modifier keys map to their left-hand symbols unless the key code is the right one.
    static std::optional<std::uint32_t> keySymbol(std::uint16_t keyCode);

private:
    struct Connection;

    Connection* connection();
    bool readyToPost() override { return connection() != nullptr; }
    void postKey(const KeyboardEvent& event) override;
    void postMouse(const MouseEvent& event) override;
    void postScroll(const ScrollEvent& event) override;
    void sendPosted() override;

    Say say_;
    std::optional<std::string> displayName_;
    bool tried_ = false;
    std::unique_ptr<Connection> connection_;
    std::shared_ptr<OwnKeyPosts> ownPosts_;
};

} // namespace platform::host

} // namespace corvane
