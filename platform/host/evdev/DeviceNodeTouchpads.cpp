/*
 * Lists the touchpads among a folder's event nodes and opens them on request. touchpads() takes
 * the sorted paths from eventNodes(), has describe() read each device through libevdev, and passes
 * the result to admit(), which turns away what is no touchpad or cannot be used and adds the
 * quirks to the rest. Listing is meant to be repeated, so sets of what was already told live as
 * long as the object and keep the same problem from being said on every pass.
 */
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
    // Comparing lengths first gives numeric order because the paths differ only in the digits
    // after the same folder and prefix.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

DeviceNodeTouchpads::DeviceNodeTouchpads(Say say, std::filesystem::path folder, LibinputQuirks quirks,
                                         std::string dmiModalias)
    : say_(std::move(say)),
      folder_(std::move(folder)),
      quirks_(std::move(quirks)),
      dmiModalias_(std::move(dmiModalias)) {}

// Takes a positive errno. The text is copied at once, as a later strerror call may overwrite its
// buffer.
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

// Everything is copied out of the device, so the description outlives the descriptor, which is
// closed again on each way out. `error` is written only when nothing is returned.
std::optional<DeviceDescription> DeviceNodeTouchpads::describe(const std::string& node, int& error) {
    const int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return std::nullopt;
    }
    ::libevdev* device = nullptr;
    const int made = libevdev_new_from_fd(descriptor, &device);
    if (made < 0) {
        // libevdev returns a negative errno; turning the sign gives callers a positive one from
        // both failures.
        error = -made;
        ::close(descriptor);
        return std::nullopt;
    }
    DeviceDescription description;
    description.node = node;
    struct stat file {};
    // A failed fstat does not fail the description; the identity just keeps its default.
    if (::fstat(descriptor, &file) == 0) description.nodeIdentity = file.st_ino;
    if (const char* name = libevdev_get_name(device)) description.name = validUtf8(name);
    description.bus = static_cast<std::uint16_t>(libevdev_get_id_bustype(device));
    description.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(device));
    description.product = static_cast<std::uint16_t>(libevdev_get_id_product(device));
    for (unsigned property = 0; property <= INPUT_PROP_MAX; ++property) {
        if (libevdev_has_property(device, property) != 0) addProperty(description, property);
    }
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        // The pointer is null for an axis the device lacks, so the map holds only axes that exist,
        // and a lookup also tells whether one is there.
        if (const input_absinfo* axis = libevdev_get_abs_info(device, code)) {
            description.absoluteAxes[static_cast<std::uint16_t>(code)] = {axis->minimum, axis->maximum,
                                                                          axis->resolution};
        }
    }
    // This range holds the buttons, with BTN_TOUCH and the BTN_TOOL_ finger keys among them;
    // ordinary keys lie outside it and are judged separately below.
    for (unsigned code = BTN_MISC; code < BTN_WHEEL; ++code) {
        if (libevdev_has_event_code(device, EV_KEY, code)) description.keys.insert(static_cast<std::uint16_t>(code));
    }
    // One missing key is enough to make this false, so a device with only power or volume keys
    // does not pass for a keyboard.
    description.typingKeys = true;
    for (unsigned code : {KEY_Q, KEY_A, KEY_Z, KEY_P, KEY_M, KEY_SPACE}) {
        if (!libevdev_has_event_code(device, EV_KEY, code)) description.typingKeys = false;
    }
    // Freeing the device does not close the descriptor it was made from, hence the separate close.
    libevdev_free(device);
    ::close(descriptor);
    return description;
}

// A folder that cannot be opened gives an empty list with `failed` set, so callers have to look at
// it to tell that from a folder without event nodes.
std::vector<std::string> DeviceNodeTouchpads::eventNodes(const std::filesystem::path& folder, std::error_code& failed) {
    std::vector<std::string> nodes;
    failed.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (entry.path().filename().string().starts_with("event")) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end(), nodeOrder);
    return nodes;
}

std::vector<DeviceDescription> DeviceNodeTouchpads::touchpads() {
    std::error_code failed;
    const std::vector<std::string> nodes = eventNodes(folder_, failed);
    // A folder that is not there has no touchpads; one that cannot be read says why once.
    if (failed && failed.value() != ENOENT && say_ && toldUnreadable_.insert(-failed.value()).second) {
        // A listing failure is stored negated in the set that node failures share: EACCES on the
        // folder (-13) does not silence EACCES on a node (13).
        say_("multitouch: the input devices under " + printableText(folder_.string(), 200) + " cannot be listed " +
             unreadableReason(failed.value()));
    }

    if (!toldQuirkProblems_ && !quirks_.problems().empty() && say_) {
        toldQuirkProblems_ = true;
        say_("multitouch: " + std::to_string(quirks_.problems().size()) +
             " line(s) of libinput's quirks files do not read, and their sections are passed over; the first: " +
             printableText(quirks_.problems().front(), 200));
    }
    std::vector<DeviceDescription> found;
    std::size_t unreadable = 0;
    int reason = 0;
    for (const std::string& node : nodes) {
        int error = 0;
        auto description = describe(node, error);
        if (!description) {
            ++unreadable;
            // The count covers all failures, but the reason told is that of the last node that
            // failed.
            reason = error;
            continue;
        }
        if (auto touchpad = admit(std::move(*description))) found.push_back(std::move(*touchpad));
    }
    // Said once for each reason: running out of descriptors later is news even when access was
    // refused before.
    if (unreadable > 0 && say_ && toldUnreadable_.insert(reason).second) {
        say_(unreadableLine(unreadable, nodes.size(), folder_.string(), reason));
    }
    return found;
}

std::optional<DeviceDescription> DeviceNodeTouchpads::admit(DeviceDescription device) {
    if (!isTouchpadDevice(device)) return std::nullopt;
    // Said once for each device: the list is made again whenever devices come and go.
    const bool firstTime = told_.insert(device.node + '\n' + device.name).second;
    // The refusal comes before the quirks are looked up, so only devices that will be used get
    // them.
    if (auto why = whyNotRead(device)) {
        if (say_ && firstTime) say_(notReadLine(device, *why));
        return std::nullopt;
    }
    // Unlike a refusal, a limit is only told; the device is still admitted.
    if (auto limit = readingLimitLine(device); limit && say_ && firstTime) say_(*limit);
    device.quirks = quirks_.forDevice(device, dmiModalias_);
    return device;
}

std::unique_ptr<EventStream> DeviceNodeTouchpads::open(const DeviceDescription& touchpad) {
    int error = 0;
    auto stream = LibevdevStream::open(touchpad.node, error);
    // The key joins node and error, so trying again with the same outcome stays silent while a new
    // reason on the same node is told. Without a listener nothing is marked as told.
    if (!stream && say_ && toldUnopened_.insert(touchpad.node + '\n' + std::to_string(error)).second) {
        say_("multitouch: " + deviceLabel(touchpad) + " cannot be opened " + unreadableReason(error));
    }
    return stream;
}

} // namespace platform::host

} // namespace corvane
