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
// leaves any out, `say` hears one line that tells why. A touchpad whose description cannot be
// right (more slots than any touchpad has, an axis without a range) or that this program cannot
// read (the older type-A protocol) is passed over too, and `say` hears once which and why; a
// touchpad that is read but cannot give every gesture (a semi-MT pad) is told once as well. Each
// touchpad carries what the libinput quirks that match it say (by the computer's DMI modalias
// too); quirks files with lines that do not read are told once. Main thread.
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

    // The description of one event device node; none when it cannot be opened (`error` says why).
    static std::optional<DeviceDescription> describe(const std::string& node, std::string& error);
    // The event device nodes of a folder (event*), event2 before event10.
    static std::vector<std::string> eventNodes(const std::filesystem::path& folder);

private:
    Say say_;
    std::filesystem::path folder_;
    LibinputQuirks quirks_;
    std::string dmiModalias_;
    bool toldUnreadable_ = false;
    bool toldQuirkProblems_ = false;
    std::set<std::string> told_;
};

} // namespace platform::host

} // namespace corvane
