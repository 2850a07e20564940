/*
 * Finds the input devices that can type and notices when that set may have changed. keyboards()
 * describes each node, keeps the users' keyboards and records whether any node failed, which is
 * what readable() answers from. Separately, an inotify descriptor becomes readable when the folder
 * changes, and takeChanges() drains it; after that, only a new call of keyboards() brings the list
 * and the answer up to date.
 */
#include "platform/host/evdev/DeviceNodeKeyboards.h"

#include "platform/host/evdev/DeviceNodeTouchpads.h"

#include <linux/input.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace corvane {

namespace platform::host {

// All four must match, so a virtual device with another name or other ids is not taken for our
// own.
bool isOwnVirtualDevice(const DeviceDescription& device) {
    return device.bus == BUS_VIRTUAL && device.vendor == ownVirtualDeviceVendor &&
           device.product == ownVirtualDeviceProduct && device.name == ownVirtualDeviceName;
}

bool isUsersKeyboard(const DeviceDescription& device) { return device.typingKeys && !isOwnVirtualDevice(device); }

DeviceNodeKeyboards::DeviceNodeKeyboards(Say say, std::filesystem::path folder)
    : say_(std::move(say)), folder_(std::move(folder)) {
    // Non-blocking, because takeChanges() reads until nothing is left and would otherwise hang
    // there.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, folder_.c_str(),
                                           IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        ::close(watch_);
        // Without a watch the listing still works; changes() then gives -1 and takeChanges()
        // false.
        watch_ = -1;
    }
}

DeviceNodeKeyboards::~DeviceNodeKeyboards() {
    if (watch_ >= 0) ::close(watch_);
}

std::vector<DeviceDescription> DeviceNodeKeyboards::keyboards() {
    std::error_code failed;
    const std::vector<std::string> nodes = DeviceNodeTouchpads::eventNodes(folder_, failed);
    std::vector<DeviceDescription> found;
    std::size_t unreadable = 0;
    int reason = 0;
    for (const std::string& node : nodes) {
        int error = 0;
        auto description = DeviceNodeTouchpads::describe(node, error);
        if (!description) {
            ++unreadable;
            reason = error;
            continue;
        }
        if (isUsersKeyboard(*description)) found.push_back(std::move(*description));
    }
    listed_ = true;
    // Any unreadable node counts, since it cannot be told whether it is a keyboard. This is set
    // anew by each listing, whereas the line is said once only.
    refused_ = unreadable > 0;
    if (refused_ && !toldUnreadable_ && say_) {
        toldUnreadable_ = true;
        say_("typing pause: " + std::to_string(unreadable) + " of " + std::to_string(nodes.size()) +
             " input devices under " + folder_.string() + " cannot be read (" + std::strerror(reason) +
             "); typing pauses gestures with read access to the keyboards, usually membership of the "
             "\u201cinput\u201d group");
    }
    return found;
}

std::unique_ptr<EventStream> DeviceNodeKeyboards::open(const DeviceDescription& keyboard) {
    int error = 0;
    return LibevdevStream::open(keyboard.node, error);
}

bool DeviceNodeKeyboards::readable() {
    // Asked again and again while the answer is no: the nodes are looked at once.
    if (!listed_) (void)keyboards();
    return !refused_;
}

bool DeviceNodeKeyboards::takeChanges() {
    if (watch_ < 0) return false;
    bool changed = false;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(watch_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Records vary in length: a header, then `len` bytes of name. The bound makes sure a whole
        // header is there before it is read.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof(inotify_event);
            // An overflow means that events were lost, and it carries no name, so it counts as a
            // change by itself. The loop reads on after a match so that the descriptor is left
            // empty.
            if ((event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && std::strncmp(name, "event", 5) == 0))
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return changed;
}

} // namespace platform::host

} // namespace corvane
