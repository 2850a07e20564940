/*
 * Posts keys, mouse buttons and wheel steps to the desktop through a virtual input device. A post
 * is translated to kernel codes and sent as a report; keys and buttons go through press(), which
 * records in down_ what the device holds. That record decides which releases are sent, which
 * modifiers a key still needs and what flagsState() answers. When a press or release fails,
 * recover() lifts what it is given, or drops the device and the whole record if even that fails.
 */
#include "platform/host/evdev/UinputEvents.h"

#include "platform/host/evdev/EvdevKeys.h"
#include "platform/host/evdev/KeyboardSource.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace corvane {

namespace platform::host {

std::unique_ptr<UinputDevice> UinputDevice::create(const std::string& node, std::string& error) {
    // Closed here when creation fails; once the UinputDevice exists, its destructor closes it.
    const int descriptor = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        error = node + ": " + std::strerror(errno);
        return nullptr;
    }
    ::libevdev* description = libevdev_new();
    libevdev_set_name(description, std::string(ownVirtualDeviceName).c_str());
    libevdev_set_id_bustype(description, BUS_VIRTUAL);
    libevdev_set_id_vendor(description, ownVirtualDeviceVendor);
    libevdev_set_id_product(description, ownVirtualDeviceProduct);
    // Every key of a keyboard, the three buttons of a mouse, its motion (which makes it a
    // pointer to the desktop) and its wheels.
    for (unsigned code = 1; code < BTN_MISC; ++code) libevdev_enable_event_code(description, EV_KEY, code, nullptr);
    for (unsigned code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        libevdev_enable_event_code(description, EV_KEY, code, nullptr);
    for (unsigned code : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL})
        libevdev_enable_event_code(description, EV_REL, code, nullptr);
    ::libevdev_uinput* uinput = nullptr;
    // Returns a negative errno value, hence -made below. A descriptor passed in stays the caller's
    // to close.
    const int made = libevdev_uinput_create_from_device(description, descriptor, &uinput);
    libevdev_free(description);
    if (made < 0) {
        error = node + ": " + std::strerror(-made);
        ::close(descriptor);
        return nullptr;
    }
    auto device = std::unique_ptr<UinputDevice>(new UinputDevice(descriptor));
    device->uinput_ = uinput;
    return device;
}

UinputDevice::UinputDevice(int descriptor) : descriptor_(descriptor) {}

UinputDevice::~UinputDevice() {
    // Destroying the device still uses the descriptor, so it must come before the close.
    if (uinput_) libevdev_uinput_destroy(uinput_);
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::string UinputDevice::node() const {
    const char* node = uinput_ ? libevdev_uinput_get_devnode(uinput_) : nullptr;
    return node ? node : "";
}

// Sends the events as one report: SYN_REPORT is added here, so callers must not bring their own.
// The events' times are not passed on.
bool UinputDevice::send(const std::vector<KernelEvent>& events) {
    std::vector<input_event> records;
    records.reserve(events.size() + 1);
    for (const KernelEvent& event : events) {
        input_event record{};
        record.type = event.type;
        record.code = event.code;
        record.value = event.value;
        records.push_back(record);
    }
    input_event report{};
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    records.push_back(report);
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    std::size_t left = records.size() * sizeof(input_event);
    // A write may take only part. A single key press is two records, 48 bytes where input_event
    // has 24; if 24 are taken, the next round sends the other 24.
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

UinputEvents::UinputEvents(Say say, Open open) : say_(std::move(say)), open_(std::move(open)) {
    if (!open_) {
        open_ = [](std::string& error) { return UinputDevice::create(defaultNode, error); };
    }
}

UinputEvents::~UinputEvents() {
    if (device_) releaseAll();
}

bool UinputEvents::writable(const std::string& node) { return ::access(node.c_str(), W_OK) == 0; }

// Opens the device on first use. A failed attempt is remembered in tried_, so it is reported once
// and not repeated at every call.
UinputDevice* UinputEvents::device() {
    if (device_ || tried_) return device_.get();
    tried_ = true;
    std::string error;
    device_ = open_(error);
    if (!device_ && say_) say_("uinput: keys, clicks and scrolls are not posted: " + error);
    return device_.get();
}

bool UinputEvents::available() { return device() != nullptr; }

// Says its line once in the object's life, also when a new device has been made since.
void UinputEvents::failed() {
    if (toldFailure_ || !say_) return;
    toldFailure_ = true;
    say_("uinput: the virtual device did not take an event; what it held for it is released");
}

// down_ changes only after the device took the event, so a failed press is not recorded as held
// and a failed release still is.
bool UinputEvents::press(std::uint16_t code, std::int32_t value) {
    if (!device_ || !device_->send({{0, EV_KEY, code, value}})) return false;
    if (value != 0)
        down_.insert(code);
    else
        down_.erase(code);
    return true;
}

// `releases` names the keys that must not stay down, in the order to lift them. An empty list only
// reports the failure and keeps the device.
void UinputEvents::recover(const std::vector<std::uint16_t>& releases) {
    failed();
    for (std::uint16_t key : releases) {
        if (!press(key, 0)) {
            // The device takes nothing more: gone, the kernel releases all it held. The next
            // post makes it again.
            device_.reset();
            down_.clear();
            pressedAround_.clear();
            tried_ = false;
            return;
        }
    }
}

void UinputEvents::releaseAll() {
    // Keys and buttons before the modifiers that may be held for them.
    std::vector<std::uint16_t> held(down_.begin(), down_.end());
    // Works on a copy, because press() erases from down_ as it goes.
    std::stable_partition(held.begin(), held.end(), [](std::uint16_t code) { return modifierFlag(code) == 0; });
    for (std::uint16_t code : held) (void)press(code, 0);
    pressedAround_.clear();
}

void UinputEvents::postKey(const KeyboardEvent& event) {
    const auto code = linuxKeyCode(event.keyCode);
    if (!code) return;
    if (modifierFlag(*code) != 0) {
        if (event.keyDown) {
            // A modifier that failed to go down leaves nothing to lift.
            if (!press(*code, 1)) recover({});
        } else if (down_.contains(*code) && !press(*code, 0)) {
            recover({*code});
        }
        return;
    }
    if (event.keyDown) {
        // Modifiers the event wants but this object does not hold are pressed first. For a key
        // with Shift and nothing held, left Shift goes down, then the key, and the release sends
        // the key, then Shift. If Shift was posted on its own before, it is neither pressed nor
        // lifted here.
        const std::uint64_t held = flagsState(EventSourceState::combinedSessionState);
        std::vector<std::uint16_t> pressed; // newest first
        for (const auto& modifier : evdevModifierKeys()) {
            if ((event.flags & modifier.flag) == 0 || (held & modifier.flag) != 0) continue;
            // Lifts the modifiers already pressed for this key, so that none stays down without
            // it.
            if (!press(modifier.left, 1)) return recover(pressed);
            pressed.insert(pressed.begin(), modifier.left);
        }
        if (!press(*code, 1)) return recover(pressed);
        pressedAround_[*code] = std::move(pressed);
        return;
    }
    // A release without a recorded press is dropped.
    if (!down_.contains(*code)) return;
    // The key, then the modifiers pressed for it, newest first.
    std::vector<std::uint16_t> releases{*code};
    if (auto around = pressedAround_.find(*code); around != pressedAround_.end()) {
        releases.insert(releases.end(), around->second.begin(), around->second.end());
        pressedAround_.erase(around);
    }
    for (std::size_t i = 0; i < releases.size(); ++i) {
        if (!press(releases[i], 0)) {
            // Hands over the failed release and those not yet tried: if {key, Shift} fails at
            // Shift, only Shift is tried again.
            return recover(
                std::vector<std::uint16_t>(releases.begin() + static_cast<std::ptrdiff_t>(i), releases.end()));
        }
    }
}

void UinputEvents::postMouse(const MouseEvent& event) {
    const auto change = mouseButtonChange(event);
    if (!change) return;
    const std::uint16_t button = change->button == 3 ? BTN_RIGHT : change->button == 2 ? BTN_MIDDLE : BTN_LEFT;
    if (!change->down && !down_.contains(button)) return;
    // A press that failed holds nothing, so only a failed release is handed on to be tried again.
    if (!press(button, change->down ? 1 : 0))
        recover(change->down ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{button});
}

void UinputEvents::postScroll(const ScrollEvent& event) {
    // Positive values scroll up (vertical) or left (sideways); the kernel's sideways wheel
    // counts to the right.
    constexpr std::array<std::pair<std::uint16_t, int>, 2> wheels{{{REL_WHEEL, 1}, {REL_HWHEEL, -1}}};
    // Both wheels share one report, and a count of 0 adds no event. A count of 2 on the second
    // wheel becomes REL_HWHEEL -2.
    std::vector<KernelEvent> steps;
    for (std::size_t wheel = 0; wheel < std::min(event.wheels.size(), wheels.size()); ++wheel) {
        const int count = scrollSteps(event, wheel, pixelRemainder_[wheel]);
        if (count != 0) steps.push_back({0, EV_REL, wheels[wheel].first, count * wheels[wheel].second});
    }
    if (!steps.empty() && !device_->send(steps)) failed();
}

// Built from down_ alone, so modifiers held on a real keyboard do not show here.
std::uint64_t UinputEvents::flagsState(EventSourceState) {
    std::uint64_t flags = 0;
    for (std::uint16_t code : down_) flags |= modifierFlag(code);
    return flags;
}

} // namespace platform::host

} // namespace corvane
