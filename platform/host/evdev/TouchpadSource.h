#pragma once

#include "platform/host/evdev/EventStream.h"
#include "platform/host/evdev/TouchpadDescription.h"

#include <memory>
#include <vector>

namespace corvane {

namespace platform::host {

// Where the touchpads come from: the kernel's event devices, or what a test puts in their place.
// Main thread.
class TouchpadSource {
public:
    virtual ~TouchpadSource() = default;

    // The touchpads attached now, in a stable order.
    virtual std::vector<DeviceDescription> touchpads() = 0;
    // Opens one for reading; null when it cannot be read (gone, or not permitted).
    virtual std::unique_ptr<EventStream> open(const DeviceDescription& touchpad) = 0;
};

} // namespace platform::host

} // namespace corvane
