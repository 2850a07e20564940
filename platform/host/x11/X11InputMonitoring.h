#pragma once

#include "platform/InputMonitoring.h"
#include "platform/KeyDownTaps.h"
#include "platform/host/x11/OwnKeyPosts.h"
#include "platform/host/x11/XConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace corvane {

namespace platform::host {

// Watching the keyboard and the mouse on X11 without taking them: XInput2's raw events on the
// root window reach this program whichever window has the focus and whoever grabbed the keys.
// Key presses feed the key-down taps (with the modifiers held, as the keyboard's map names
// them); a key the program posted itself comes back with the tag it was posted with and this
// program's process identifier, so the typing pause ignores it. The left button and the motion
// while it is down feed the global mouse monitors. X shows no secure text entry (it reads as
// off) and no pressure. Without XInput2 no tap or monitor can be made. Main thread.
class X11InputMonitoring final : public InputMonitoring {
public:
    X11InputMonitoring(std::shared_ptr<XConnection> connection, std::shared_ptr<OwnKeyPosts> ownPosts);
    ~X11InputMonitoring() override;
    X11InputMonitoring(const X11InputMonitoring&) = delete;
    X11InputMonitoring& operator=(const X11InputMonitoring&) = delete;

    // Whether the server has XInput 2.
    bool available() const { return opcode_ != 0; }

    bool preflightListenEventAccess() override { return available(); }
    bool requestListenEventAccess() override { return available(); }
    std::unique_ptr<EventTap> createKeyDownListenTap(KeyDownCallback callback) override;
    bool isSecureEventInputEnabled() override { return false; }
    std::optional<Subscription> addGlobalPressureMonitor(PressureHandler) override { return std::nullopt; }
    std::optional<Subscription> addLocalPressureMonitor(PressureHandler) override { return std::nullopt; }
    std::optional<Subscription> addGlobalMouseMonitor(MouseHandler handler) override;

private:
    struct Keyboard;

    void handleEvent(const XEventRef& event);
    void keyPress(std::uint8_t keycode, std::uint16_t source);
    void modifierKey(std::uint8_t keycode, bool down);
    void mouse(MonitoredEventType type);

    std::shared_ptr<XConnection> connection_;
    std::shared_ptr<OwnKeyPosts> ownPosts_;
    std::unique_ptr<Keyboard> keyboard_;
    std::uint8_t opcode_ = 0;
    std::set<std::uint16_t> xtestDevices_;
    std::uint64_t flags_ = 0;
    std::set<std::uint8_t> modifiersDown_;
    bool leftDown_ = false;
    KeyDownTaps taps_;
    std::map<std::uint64_t, std::shared_ptr<MouseHandler>> monitors_;
    std::uint64_t next_ = 1;
    Subscription events_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::host

} // namespace corvane
