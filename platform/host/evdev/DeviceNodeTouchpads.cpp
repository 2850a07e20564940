#include "platform/host/evdev/DeviceNodeTouchpads.h"

#include "ZadizezIved/Utf8.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane {

namespace platform::host {

namespace {

// event2 before event10.
bool nodeOrder(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

DeviceNodeTouchpads::DeviceNodeTouchpads(Say say, std::filesystem::path folder)
    : say_(std::move(say)), folder_(std::move(folder)) {}

std::string DeviceNodeTouchpads::unreadableReason(int error) {
    const std::string text = std::strerror(error);
    switch (error) {
    case EACCES:
    case EPERM:
        return "(" + text + "); trackpads need read access, usually membership of the \u201cinput\u201d group";
    case EMFILE:
        return "(" + text + "): Corvane has run out of file descriptors";
    case ENFILE:
        return "(" + text + "): the system has run out of file descriptors";
    case ENOMEM:
        return "(" + text +
               "): there is not enough memory to describe them; a device that claims billions of contact slots "
               "asks for that much";
    default:
        return "(" + text + ")";
    }
}

std::string DeviceNodeTouchpads::unreadableLine(std::size_t unreadable, std::size_t total, const std::string& folder,
                                                int error) {
    return "multitouch: " + std::to_string(unreadable) + " of " + std::to_string(total) + " input devices under " +
           printableText(folder, 200) + " cannot be read " + unreadableReason(error);
}

std::optional<DeviceDescription> DeviceNodeTouchpads::describe(const std::string& node, int& error) {
    const int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return std::nullopt;
    }
    ::libevdev* device = nullptr;
    const int made = libevdev_new_from_fd(descriptor, &device);
    if (made < 0) {
        error = -made;
        ::close(descriptor);
        return std::nullopt;
    }
    DeviceDescription description;
    description.node = node;
    struct stat file {};
    if (::fstat(descriptor, &file) == 0) description.nodeIdentity = file.st_ino;
    if (const char* name = libevdev_get_name(device)) description.name = validUtf8(name);
    description.bus = static_cast<std::uint16_t>(libevdev_get_id_bustype(device));
    description.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(device));
    description.product = static_cast<std::uint16_t>(libevdev_get_id_product(device));
    description.pointerProperty = libevdev_has_property(device, INPUT_PROP_POINTER) != 0;
    description.directProperty = libevdev_has_property(device, INPUT_PROP_DIRECT) != 0;
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        if (const input_absinfo* axis = libevdev_get_abs_info(device, code)) {
            description.absoluteAxes[static_cast<std::uint16_t>(code)] = {axis->minimum, axis->maximum,
                                                                          axis->resolution};
        }
    }
    for (unsigned code = BTN_MISC; code < BTN_WHEEL; ++code) {
        if (libevdev_has_event_code(device, EV_KEY, code)) description.keys.insert(static_cast<std::uint16_t>(code));
    }
    libevdev_free(device);
    ::close(descriptor);
    return description;
}

std::vector<DeviceDescription> DeviceNodeTouchpads::touchpads() {
    std::vector<std::string> nodes;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, failed)) {
        if (entry.path().filename().string().starts_with("event")) nodes.push_back(entry.path().string());
    }
    // A folder that is not there has no touchpads; one that cannot be read says why once.
    if (failed && failed.value() != ENOENT && say_ && toldUnreadable_.insert(-failed.value()).second) {
        say_("multitouch: the input devices under " + printableText(folder_.string(), 200) + " cannot be listed " +
             unreadableReason(failed.value()));
    }
    std::sort(nodes.begin(), nodes.end(), nodeOrder);

    std::vector<DeviceDescription> found;
    std::size_t unreadable = 0;
    int reason = 0;
    for (const std::string& node : nodes) {
        int error = 0;
        auto description = describe(node, error);
        if (!description) {
            ++unreadable;
            reason = error;
            continue;
        }
        if (!isTouchpad(*description)) continue;
        if (auto why = whyNotRead(*description)) {
            // Said once for each device: the list is made again whenever devices come and go.
            if (say_ && toldNotRead_.insert(description->node + '\n' + description->name).second) {
                say_(notReadLine(*description, *why));
            }
            continue;
        }
        found.push_back(std::move(*description));
    }
    // Said once for each reason: running out of descriptors later is news even when access was
    // refused before.
    if (unreadable > 0 && say_ && toldUnreadable_.insert(reason).second) {
        say_(unreadableLine(unreadable, nodes.size(), folder_.string(), reason));
    }
    return found;
}

std::unique_ptr<EventStream> DeviceNodeTouchpads::open(const DeviceDescription& touchpad) {
    int error = 0;
    auto stream = LibevdevStream::open(touchpad.node, error);
    if (!stream && say_ && toldUnopened_.insert(touchpad.node + '\n' + std::to_string(error)).second) {
        say_("multitouch: " + deviceLabel(touchpad) + " cannot be opened " + unreadableReason(error));
    }
    return stream;
}

} // namespace platform::host

} // namespace corvane
