#pragma once

#include "platform/host/evdev/LibinputQuirks.h"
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
// a range) or that this program cannot read (the older type-A protocol) is passed over too, and
// `say` hears once which and why; so does one that cannot be opened for reading. A touchpad that
// is read but cannot give every gesture (a semi-MT pad) is told once as well. Each touchpad
// carries what the libinput quirks that match it say (by the computer's DMI modalias too); quirks
// files with lines that do not read are told once. Main thread.
class DeviceNodeTouchpads final : public TouchpadSource {
public:
    using Say = std::function<void(std::string_view line)>;

    explicit DeviceNodeTouchpads(Say say, std::filesystem::path folder = "/dev/input",
                                 LibinputQuirks quirks = LibinputQuirks::installed(),
                                 std::string dmiModalias = LibinputQuirks::dmiModalias());

    std::vector<DeviceDescription> touchpads() override;
    std::unique_ptr<EventStream> open(const DeviceDescription& touchpad) override;

    // What becomes of one device found under the folder: none when it is no touchpad or is not
    // read (then `say` hears why, the first time), else the touchpad with its quirks.
    std::optional<DeviceDescription> admit(DeviceDescription device);

    // The description of one event device node; none when it cannot be opened (`error` says why,
    // as an errno value).
    static std::optional<DeviceDescription> describe(const std::string& node, int& error);
    // The event device nodes of a folder (event*), event2 before event10; `failed` says why the
    // folder could not be listed.
    static std::vector<std::string> eventNodes(const std::filesystem::path& folder, std::error_code& failed);
    // The line for `unreadable` of `total` nodes under `folder` that could not be opened, the
    // last of them for `error` (an errno value).
    static std::string unreadableLine(std::size_t unreadable, std::size_t total, const std::string& folder, int error);
    // Why a node could not be opened, after "cannot be read" or "cannot be opened".
    static std::string unreadableReason(int error);

private:
    Say say_;
    std::filesystem::path folder_;
    LibinputQuirks quirks_;
    std::string dmiModalias_;
    bool toldQuirkProblems_ = false;
    std::set<int> toldUnreadable_;
    std::set<std::string> told_;
    std::set<std::string> toldUnopened_;
};

} // namespace platform::host

} // namespace corvane
