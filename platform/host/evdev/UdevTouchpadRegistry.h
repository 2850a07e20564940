#pragma once

#include "platform/IORegistry.h"
#include "platform/host/evdev/TouchpadSource.h"

#include <atomic>
#include <mutex>
#include <optional>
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

    // The service that stands for one touchpad.
    static RegistryService service(const DeviceDescription& touchpad);
    // Whether udev tells this registry of devices that come and go.
    bool watching() const { return monitor_ != nullptr; }
    // Makes the list again at the next call, whatever udev said: a touchpad stopped sending
    // (its node went away). Any thread.
    void forget() { stale_ = true; }

private:
    // Reads what udev said since the last call; true when an event device came or went.
    bool inputDevicesChanged();

    TouchpadSource& source_;
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    std::mutex mutex_;
    std::optional<std::vector<RegistryService>> services_;
    std::atomic<bool> stale_ = false;
};

} // namespace platform::host

} // namespace corvane
