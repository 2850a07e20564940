/*
 * Turns the source's touchpads into registry services and keeps the list until udev news, a call
 * of forget() or the lack of a monitor asks for a new one. A service's identifier is a hash of
 * what describes the touchpad and of how often its node has ended, so forget() changes it by
 * raising that count. One mutex covers the list and the udev monitor; the counts have their own,
 * so that forget() need not wait while the source is being read.
 */
#include "platform/host/evdev/UdevTouchpadRegistry.h"

#include <libudev.h>
#include <poll.h>

#include <filesystem>
#include <string>

namespace corvane {

namespace platform::host {

namespace {

// FNV-1a: the same touchpad at the same node keeps its identifier; another node, or another
// device at the node (also the same one at a node made again), gets a new one.
std::uint64_t identifier(const DeviceDescription& touchpad, std::uint64_t ended) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    auto mix = [&hash](std::string_view text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 0x100000001b3u;
        }
        // Closes each field with a byte that UTF-8 text never contains, so that "ab", "c" and "a",
        // "bc" hash differently.
        hash ^= 0xff;
        hash *= 0x100000001b3u;
    };
    mix(touchpad.node);
    mix(std::to_string(touchpad.nodeIdentity));
    mix(touchpad.name);
    mix(std::to_string(touchpad.bus) + ":" + std::to_string(touchpad.vendor) + ":" + std::to_string(touchpad.product));
    if (ended > 0) mix(std::to_string(ended));
    return hash;
}

} // namespace

UdevTouchpadRegistry::UdevTouchpadRegistry(TouchpadSource& source, Watch watch) : source_(source) {
    std::error_code failed;
    // With the error code exists() does not throw; a failed check counts as no udev, and the list
    // is then made on every call.
    if (watch == Watch::never || !std::filesystem::exists("/run/udev", failed)) return;
    udev_ = udev_new();
    if (!udev_) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
                     udev_monitor_enable_receiving(monitor_) < 0)) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
}

UdevTouchpadRegistry::~UdevTouchpadRegistry() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

void UdevTouchpadRegistry::forget(const DeviceDescription& touchpad) {
    {
        std::lock_guard guard(endedMutex_);
        ++ended_[touchpad.node];
    }
    // Raised after the count: the other way round, a rebuild in between could clear the flag and
    // keep the old identifier.
    stale_ = true;
}

RegistryService UdevTouchpadRegistry::service(const DeviceDescription& touchpad, std::uint64_t ended) {
    RegistryService service;
    service.entryID = identifier(touchpad, ended);
    service.properties.emplace("Transport", isBuiltInBus(touchpad.bus) ? busName(touchpad.bus) : "Bluetooth");
    service.properties.emplace("Bus", busName(touchpad.bus));
    service.properties.emplace("Product", touchpad.name);
    service.properties.emplace("Node", touchpad.node);
    return service;
}

bool UdevTouchpadRegistry::inputDevicesChanged() {
    if (!monitor_) return true;
    bool changed = false;
    pollfd wait{udev_monitor_get_fd(monitor_), POLLIN, 0};
    // The zero timeout never waits. The loop empties the queue, so that one burst of events causes
    // one rebuild.
    while (::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device) break;
        const char* node = udev_device_get_devnode(device);
        // Parent input devices have no node of their own, hence the null check.
        if (node && std::string_view(node).starts_with("/dev/input/event")) changed = true;
        udev_device_unref(device);
    }
    return changed;
}

std::optional<std::vector<RegistryService>> UdevTouchpadRegistry::matchingServices(std::string_view className) {
    if (className != multitouchDeviceClass) return std::vector<RegistryService>{};
    std::lock_guard guard(mutex_);
    // Asked before the other conditions, so that the queue is emptied even when the list is stale
    // anyway.
    const bool changed = inputDevicesChanged();
    // The flag is cleared before the source is read, so a forget() during the rebuild still makes
    // the next call rebuild.
    if (stale_.exchange(false) || changed || !services_) {
        std::vector<RegistryService> services;
        for (const DeviceDescription& touchpad : source_.touchpads()) {
            std::uint64_t ended = 0;
            {
                std::lock_guard endedGuard(endedMutex_);
                if (auto found = ended_.find(touchpad.node); found != ended_.end()) ended = found->second;
            }
            services.push_back(service(touchpad, ended));
        }
        services_ = std::move(services);
    }
    return services_;
}

} // namespace platform::host

} // namespace corvane
