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
// leaves any out, `say` hears one line that tells why. A touchpad whose description cannot be
// right (more slots than any touchpad has, an axis without a range) is passed over too, and
// `say` hears once which and why. Main thread.
class DeviceNodeTouchpads final : public TouchpadSource {
public:
    using Say = std::function<void(std::string_view line)>;

    explicit DeviceNodeTouchpads(Say say, std::filesystem::path folder = "/dev/input");

    std::vector<DeviceDescription> touchpads() override;
    std::unique_ptr<EventStream> open(const DeviceDescription& touchpad) override;

    // The description of one event device node; none when it cannot be opened (`error` says why).
    static std::optional<DeviceDescription> describe(const std::string& node, std::string& error);
    // The event device nodes of a folder (event*), event2 before event10.
    static std::vector<std::string> eventNodes(const std::filesystem::path& folder);

private:
    Say say_;
    std::filesystem::path folder_;
    bool toldUnreadable_ = false;
    std::set<std::string> toldNotRead_;
};

} // namespace platform::host

} // namespace corvane
