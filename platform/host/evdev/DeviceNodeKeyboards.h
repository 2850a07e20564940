#pragma once

#include "platform/host/evdev/KeyboardSource.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace corvane {

namespace platform::host {

// The keyboards among the event device nodes of a folder (/dev/input/event*), each asked for its
// description through libevdev; this program's own virtual device is left out. Reading them
// needs read access to the nodes (usually membership of the "input" group); the first time a
// node cannot be opened, `say` hears one line that tells why. The folder itself tells (inotify)
// when nodes come, go or change their permissions, as udev does after it made one: with or
// without udev running. Main thread.
class DeviceNodeKeyboards final : public KeyboardSource {
public:
    using Say = std::function<void(std::string_view line)>;

    explicit DeviceNodeKeyboards(Say say, std::filesystem::path folder = "/dev/input");
    ~DeviceNodeKeyboards() override;
    DeviceNodeKeyboards(const DeviceNodeKeyboards&) = delete;
    DeviceNodeKeyboards& operator=(const DeviceNodeKeyboards&) = delete;

    std::vector<DeviceDescription> keyboards() override;
    std::unique_ptr<EventStream> open(const DeviceDescription& keyboard) override;
    bool readable() override;
    int changes() const override { return watch_; }
    bool takeChanges() override;

private:
    Say say_;
    std::filesystem::path folder_;
    int watch_ = -1;
    bool listed_ = false;
    bool refused_ = false;
    bool toldUnreadable_ = false;
};

} // namespace platform::host

} // namespace corvane
