#pragma once

#include "platform/PlainEventServices.h"
#include "platform/host/evdev/KernelEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct libevdev_uinput;

namespace corvane {

namespace platform::host {

// One virtual input device of the kernel's (uinput): it takes event records as a real keyboard
// and mouse would send them. Made through libevdev on /dev/uinput, or over any descriptor that
// takes the records (a pipe in tests). Destroying a uinput device makes the kernel release every
// key and button it still holds.
class UinputDevice {
public:
    // Makes this program's device (named as ownVirtualDeviceName says) on the uinput node; null
    // with the reason in `error` when it cannot.
    static std::unique_ptr<UinputDevice> create(const std::string& node, std::string& error);
    // Writes records to a descriptor it takes and closes.
    explicit UinputDevice(int descriptor);
    virtual ~UinputDevice();
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    // Writes one report (the events, then SYN_REPORT); false when the device did not take all of
    // it.
    virtual bool send(const std::vector<KernelEvent>& events);
    // The event device node the kernel made for it ("/dev/input/event12"); empty when it is none.
    std::string node() const;

protected:
    UinputDevice() = default;

private:
    int descriptor_ = -1;
    ::libevdev_uinput* uinput_ = nullptr;
};

// Posting keys, mouse buttons and scrolls through a virtual input device of the kernel's
// (/dev/uinput): the desktop takes them as typed and clicked on a keyboard and mouse attached to
// the machine, whatever the display server. The route of last resort on Wayland: it needs write
// access to /dev/uinput (a udev rule can give it to the "input" group) and the compositor's
// keyboard layout turns its keys into characters.
//
//  - Keys go by the program's key codes to the kernel's (EvdevKeys: they name the same places on
//    the keyboard). The modifiers an event's flags name and that this device does not hold
//    already are pressed before a key goes down and released after it comes up, in the key-combo
//    table's order; modifier keys posted themselves go down and up as posted.
//  - When the device does not take a write, what went down for that post is released at once;
//    when it does not take the releases either, the device is destroyed (the kernel then releases
//    what it held) and made again for the next post. `say` hears the first failure, once.
//  - Mouse buttons press and release where the pointer is (a relative device cannot place it);
//    scrolls turn into wheel steps, one a line, one per 10 pixels.
//  - The device cannot post to one process nor carry a tag; its own name tells the typing pause
//    that its keys are this program's.
//
// The device is made on first use. On destruction the keys and buttons it holds are released.
// Main thread.
class UinputEvents final : public PlainEventServices {
public:
    using Say = std::function<void(std::string_view line)>;
    using Open = std::function<std::unique_ptr<UinputDevice>(std::string& error)>;

    static constexpr const char* defaultNode = "/dev/uinput";

    // `open` makes the device; by default on defaultNode.
    explicit UinputEvents(Say say, Open open = {});
    ~UinputEvents() override;
    UinputEvents(const UinputEvents&) = delete;
    UinputEvents& operator=(const UinputEvents&) = delete;

    // Whether this process may write to the node (the device is not made).
    static bool writable(const std::string& node = defaultNode);
    // Whether events can be posted (makes the device on the first call).
    bool available();

    // The modifiers this device holds now (the user's own keyboard is not asked).
    std::uint64_t flagsState(EventSourceState state) override;
    bool preflightPostEventAccess() override { return available(); }
    bool requestPostEventAccess() override { return available(); }

private:
    UinputDevice* device();
    bool press(std::uint16_t code, std::int32_t value);
    bool readyToPost() override { return device() != nullptr; }
    void postKey(const KeyboardEvent& event) override;
    void postMouse(const MouseEvent& event) override;
    void postScroll(const ScrollEvent& event) override;
    // After a write failed: releases those keys in that order; when the device takes no release
    // either, drops it.
    void recover(const std::vector<std::uint16_t>& releases);
    void releaseAll();
    void failed();

    Say say_;
    Open open_;
    std::unique_ptr<UinputDevice> device_;
    bool tried_ = false;
    bool toldFailure_ = false;
    // Keys and buttons down because of this service.
    std::set<std::uint16_t> down_;
    // For each key down: the modifier keys pressed for it, in the order they went down.
    std::map<std::uint16_t, std::vector<std::uint16_t>> pressedAround_;
    std::array<int, 2> pixelRemainder_{};
};

} // namespace platform::host

} // namespace corvane
