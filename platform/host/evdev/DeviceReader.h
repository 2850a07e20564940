#pragma once

#include "ZadizezIved/Touch.h"
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/EventStream.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace corvane {

namespace platform::host {

// Reads one touchpad on a thread of its own: waits for its events, turns them into contact
// frames and hands each frame to `onFrame` on that thread. Reads that fail for a while are read
// past (see EventStream); when the stream ends (the device was unplugged) the thread closes it,
// calls `onEnd` with why (an errno value, 0 when the other end closed), once, and finishes. stop() (also on
// destruction) ends the thread and waits for it; no handler runs after it returns.
class DeviceReader {
public:
    using FrameHandler = std::function<void(const std::vector<Touch>& touches, double timestamp)>;
    using EndHandler = std::function<void(int error)>;

    DeviceReader(std::unique_ptr<EventStream> stream, const TouchpadGeometry& geometry, FrameHandler onFrame,
                 EndHandler onEnd = {});
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    // Not from the handlers.
    void stop();

private:
    void run();

    std::unique_ptr<EventStream> stream_;
    ContactFrameAssembler assembler_;
    FrameHandler onFrame_;
    EndHandler onEnd_;
    int wake_ = -1; // an eventfd that stop() writes to
    std::thread thread_;
};

} // namespace platform::host

} // namespace corvane
