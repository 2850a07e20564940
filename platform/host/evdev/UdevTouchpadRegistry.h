#pragma once

#include "platform/IORegistry.h"
#include "platform/host/evdev/TouchpadSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct udev;
struct udev_monitor;

namespace corvane {

namespace platform::host {

// The registry's multitouch devices ("AppleMultitouchDevice") on Linux: one service per
// touchpad, whose entry identifier stays the same while the touchpad stays attached; a node the
// system made again (its inode changed) is another device. udev tells when an input device comes
// or goes; only then is the list made again. Where no udev monitor is available (no /run/udev,
// as in containers), the list is made again on every call: the program asks every 0.5 s.
//
// The program restarts its trackpads when its set of Bluetooth trackpads changes, and lets such
// a trackpad stand in for the built-in one. On this host every external trackpad (USB as well
// as Bluetooth) plays that part, so every external one is reported with the transport
// "Bluetooth"; "Bus" names the real one. The built-in one's transport is its bus ("I2C", "PS/2", …).
class UdevTouchpadRegistry final : public IORegistry {
public:
    static constexpr std::string_view multitouchDeviceClass = "AppleMultitouchDevice";

    enum class Watch { udevWhenRunning, never };

    explicit UdevTouchpadRegistry(TouchpadSource& source, Watch watch = Watch::udevWhenRunning);
    ~UdevTouchpadRegistry() override;
    UdevTouchpadRegistry(const UdevTouchpadRegistry&) = delete;
    UdevTouchpadRegistry& operator=(const UdevTouchpadRegistry&) = delete;

    std::optional<std::vector<RegistryService>> matchingServices(std::string_view className) override;

    // The service that stands for one touchpad; `ended` counts how often a touchpad at its node
    // stopped sending.
    static RegistryService service(const DeviceDescription& touchpad, std::uint64_t ended = 0);
    // Whether udev tells this registry of devices that come and go.
    bool watching() const { return monitor_ != nullptr; }
    // Makes the list again at the next call, whatever udev said: the touchpad stopped sending
    // (its node went away, or its reads failed). Where it is listed again, also at the same
    // node unchanged, it is another service from then on, so that the program starts it again.
    // Any thread.
    void forget(const DeviceDescription& touchpad);

private:
    // Reads what udev said since the last call; true when an event device came or went.
    bool inputDevicesChanged();

    TouchpadSource& source_;
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    std::mutex mutex_;
    std::optional<std::vector<RegistryService>> services_;
    std::atomic<bool> stale_ = false;
    std::mutex endedMutex_;                      // guards ended_
    std::map<std::string, std::uint64_t> ended_; // by node
};

} // namespace platform::host

} // namespace corvane
