#pragma once

#include "platform/InputMonitoring.h"
#include "platform/KeyDownTaps.h"
#include "platform/host/evdev/KeyboardSource.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace corvane {

namespace platform::host {

// Watching the keyboards for the typing pause where no display server lets a program hear other
// programs' keys (Wayland): the kernel's keyboards are read (evdev) while a key-down tap exists,
// never grabbed, and closed when the last tap goes. A key pressed (or repeating) reaches the taps
// as a key-down with the modifiers held then, but which key it was is never told (its key code
// reads 0xFFFF) and nothing of it is kept; modifier keys only change the flags. This program's
// own virtual device (uinput) is never read: the keys it posts never reach the taps. Keyboards
// that come later are read from when the source says devices changed; a keyboard that goes is
// forgotten with its modifiers.
//
// Nothing reads on its own: descriptor() becomes readable when a keyboard has events or devices
// changed, and the event loop then calls dispatch(), on the main thread, which hands the taps
// their events. No secure text entry (it reads as off), no pressure, no mouse monitors. Main
// thread.
class EvdevInputMonitoring final : public InputMonitoring {
public:
    explicit EvdevInputMonitoring(KeyboardSource& source);
    ~EvdevInputMonitoring() override;
    EvdevInputMonitoring(const EvdevInputMonitoring&) = delete;
    EvdevInputMonitoring& operator=(const EvdevInputMonitoring&) = delete;

    // For the event loop to watch (an epoll descriptor); -1 when none could be made.
    int descriptor() const { return epoll_; }
    // Reads what there is to read now, without waiting.
    void dispatch();
    // The keyboards being read now.
    std::size_t keyboardCount() const { return keyboards_.size(); }

    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override { return preflightListenEventAccess(); }
    std::unique_ptr<EventTap> createKeyDownListenTap(KeyDownCallback callback) override;
    bool isSecureEventInputEnabled() override { return false; }
    std::optional<Subscription> addGlobalPressureMonitor(PressureHandler) override { return std::nullopt; }
    std::optional<Subscription> addLocalPressureMonitor(PressureHandler) override { return std::nullopt; }
    std::optional<Subscription> addGlobalMouseMonitor(MouseHandler) override { return std::nullopt; }

private:
    struct Keyboard {
        DeviceDescription description;
        std::unique_ptr<EventStream> stream;
        std::set<std::uint16_t> modifiersDown;
    };

    void follow();
    void rescan();
    void closeAll();
    // Reads one keyboard, noting the flags of each key pressed; false when it went away.
    bool read(Keyboard& keyboard, std::vector<std::uint64_t>& keyDowns);
    std::uint64_t flags() const;

    KeyboardSource& source_;
    int epoll_ = -1;
    bool reading_ = false;
    std::map<std::uint64_t, Keyboard> keyboards_; // by their epoll tag
    std::uint64_t nextTag_ = 1;                   // 0 is the source's changes
    KeyDownTaps taps_;
};

} // namespace platform::host

} // namespace corvane
