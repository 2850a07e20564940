#include "platform/host/evdev/EventStream.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace corvane {

namespace platform::host {

namespace {

KernelEvent kernelEvent(const input_event& event) {
    return {static_cast<double>(event.input_event_sec) + static_cast<double>(event.input_event_usec) / 1e6, event.type,
            event.code, event.value};
}

} // namespace

EventStream::Outcome EventStream::failed(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return Outcome::drained;
    if (error == ENODEV) return endedBy(error);
    // Something else went wrong with this read (a record cut short, an I/O error): the next one
    // may well work, but a device whose every read fails is as good as gone.
    return ++failures_ >= maximumFailures ? endedBy(error) : Outcome::drained;
}

RawEventStream::RawEventStream(int descriptor, ReadFunction readFunction)
    : descriptor_(descriptor), read_(std::move(readFunction)) {
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
}

RawEventStream::~RawEventStream() { ::close(descriptor_); }

EventStream::Outcome RawEventStream::read(std::vector<KernelEvent>& into) {
    std::array<unsigned char, 64 * sizeof(input_event)> buffer{};
    for (std::size_t records = 0; records < maximumEventsPerRead; records += buffer.size() / sizeof(input_event)) {
        const long got = read_ ? read_(descriptor_, buffer.data(), buffer.size())
                               : ::read(descriptor_, buffer.data(), buffer.size());
        if (got == 0) return endedBy(0);
        if (got < 0) return failed(errno);
        succeeded();
        pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + got);
        std::size_t used = 0;
        for (; pending_.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, pending_.data() + used, sizeof event);
            into.push_back(kernelEvent(event));
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return Outcome::more;
}

std::unique_ptr<LibevdevStream> LibevdevStream::open(const std::string& node, int& error) {
    const int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    ::libevdev* device = nullptr;
    const int made = libevdev_new_from_fd(descriptor, &device);
    if (made < 0) {
        error = -made;
        ::close(descriptor);
        return nullptr;
    }
    // Frame timestamps are on the clock the program measures its uptime with.
    (void)libevdev_set_clock_id(device, CLOCK_MONOTONIC);
    return std::unique_ptr<LibevdevStream>(new LibevdevStream(descriptor, device));
}

LibevdevStream::LibevdevStream(int descriptor, ::libevdev* device) : descriptor_(descriptor), device_(device) {}

LibevdevStream::~LibevdevStream() {
    libevdev_free(device_);
    ::close(descriptor_);
}

void LibevdevStream::readPresentState(std::vector<KernelEvent>& into) {
    // As the events that would have brought the slots to where they are, without a report:
    // the device's next report closes them.
    const int slots = libevdev_get_num_slots(device_);
    for (int slot = 0; slot < slots; ++slot) {
        into.push_back({0, EV_ABS, ABS_MT_SLOT, slot});
        for (std::uint16_t code :
             {ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TOUCH_MAJOR, ABS_MT_TOOL_TYPE}) {
            if (libevdev_has_event_code(device_, EV_ABS, code)) {
                into.push_back({0, EV_ABS, code, libevdev_get_slot_value(device_, static_cast<unsigned>(slot), code)});
            }
        }
    }
    if (slots > 0) into.push_back({0, EV_ABS, ABS_MT_SLOT, libevdev_get_current_slot(device_)});
    for (std::uint16_t code :
         {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP}) {
        if (libevdev_get_event_value(device_, EV_KEY, code) != 0) into.push_back({0, EV_KEY, code, 1});
    }
}

EventStream::Outcome LibevdevStream::read(std::vector<KernelEvent>& into) {
    if (!presentStateRead_) {
        presentStateRead_ = true;
        readPresentState(into);
    }
    input_event event{};
    for (std::size_t read = 0; read < maximumEventsPerRead; ++read) {
        int status = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // The SYN_DROPPED, then what brings the device's state up to date.
            while (status == LIBEVDEV_READ_STATUS_SYNC) {
                into.push_back(kernelEvent(event));
                status = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &event);
            }
            if (status == -EAGAIN) continue;
        }
        if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
            succeeded();
            into.push_back(kernelEvent(event));
            continue;
        }
        if (status == -EAGAIN) return Outcome::drained;
        // libevdev answers a read cut short with EINVAL, and a failed catching up after dropped
        // reports with what failed; it reads on at the next call.
        return failed(-status);
    }
    // libevdev may hold events of its own that the descriptor no longer shows.
    return Outcome::more;
}

} // namespace platform::host

} // namespace corvane
