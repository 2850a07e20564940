#pragma once

#include "platform/host/evdev/TouchpadSource.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// The touchpads among the event device nodes of a folder (/dev/input/event*), each asked for its
// description through libevdev. Reading them needs read access to the nodes (usually membership
// of the "input" group); nodes that cannot be opened are passed over, and the first time that
// leaves any out for a reason, `say` hears one line that tells it: no access, the process out of
// file descriptors, out of memory (libevdev asks for memory by the slots a device claims). A
// touchpad whose description cannot be right (more slots than any touchpad has, an axis without
// a range) is passed over too, and `say` hears once which and why; so does one that cannot be
// opened for reading. Main thread.
class DeviceNodeTouchpads final : public TouchpadSource {
public:
    using Say = std::function<void(std::string_view line)>;

    explicit DeviceNodeTouchpads(Say say, std::filesystem::path folder = "/dev/input");

    std::vector<DeviceDescription> touchpads() override;
    std::unique_ptr<EventStream> open(const DeviceDescription& touchpad) override;

    // The description of one event device node; none when it cannot be opened (`error` says why,
    // as an errno value).
    static std::optional<DeviceDescription> describe(const std::string& node, int& error);
    // The line for `unreadable` of `total` nodes under `folder` that could not be opened, the
    // last of them for `error` (an errno value).
    static std::string unreadableLine(std::size_t unreadable, std::size_t total, const std::string& folder, int error);
    // Why a node could not be opened, after "cannot be read" or "cannot be opened".
    static std::string unreadableReason(int error);

private:
    Say say_;
    std::filesystem::path folder_;
    std::set<int> toldUnreadable_;
    std::set<std::string> toldNotRead_;
    std::set<std::string> toldUnopened_;
};

} // namespace platform::host

} // namespace corvane
