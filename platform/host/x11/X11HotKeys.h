#pragma once

#include "platform/HotKeyService.h"
#include "platform/host/x11/XConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

namespace platform::host {

// System-wide hot keys on X11: each registration grabs its key on the root window (for the
// combination alone and with Num Lock and Caps Lock on, which X counts as modifiers), so the
// press reaches this program instead of the focused window. A combination another client has
// grabbed already (the window manager's own shortcuts among them) answers eventHotKeyExistsErr,
// and nothing of it stays grabbed. Presses reach the handlers on the main thread, as the
// connection's events are read. The modifiers map as key posting maps them: controlKey is
// Control, optionKey Alt, cmdKey Super, shiftKey Shift. Main thread.
class X11HotKeys final : public HotKeyService {
public:
    explicit X11HotKeys(std::shared_ptr<XConnection> connection);
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    std::optional<HandlerRef> installHandler(Handler handler) override;
    void removeHandler(HandlerRef handler) override;
    Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) override;
    std::int32_t unregisterHotKey(HotKeyRef hotKey) override;

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        HotKeyID id;
    };
    struct Keyboard;

    void handleEvent(const XEventRef& event);
    void ungrab(const Grab& grab);

    std::shared_ptr<XConnection> connection_;
    std::unique_ptr<Keyboard> keyboard_;
    std::map<HandlerRef, Handler> handlers_;
    HandlerRef nextHandler_ = 1;
    std::map<HotKeyRef, Grab> grabs_;
    HotKeyRef nextGrab_ = 1;
    Subscription events_;
};

} // namespace platform::host

} // namespace corvane
