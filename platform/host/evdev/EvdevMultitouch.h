#pragma once

#include "platform/MultitouchFramework.h"
#include "platform/host/evdev/DeviceReader.h"
#include "platform/host/evdev/TouchpadSource.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// The multitouch framework on Linux: the kernel's touchpads in its place. There is nothing to
// load (load() always succeeds, whatever the path); the device list is the touchpads attached
// now; a started device is read on a thread of its own (DeviceReader) and every frame goes to
// the callbacks registered with it, as typed touches (their `touched` function; a callback
// without one hears nothing), on that thread.
// A touchpad on a bus inside the computer is the built-in one. A touchpad whose description
// cannot be right (whyNotRead) is left out of the list.
//
// Device references stay valid while the framework lives, also after a device went away: the
// program keeps them as table keys. Nothing is grabbed: the desktop keeps its pointer.
//
// Main thread, except that frames arrive on the readers' threads and isBuiltIn may be asked
// from any thread.
class EvdevMultitouch final : public MultitouchFramework {
public:
    // `gone`, when given, hears (on the device's reading thread) that a touchpad stopped
    // sending: it went away, and its node is closed; `error` says why (an errno value, 0 when the
    // other end closed).
    using Gone = std::function<void(const DeviceDescription& touchpad, int error)>;
    explicit EvdevMultitouch(TouchpadSource& source, Gone gone = {});
    ~EvdevMultitouch() override;
    EvdevMultitouch(const EvdevMultitouch&) = delete;
    EvdevMultitouch& operator=(const EvdevMultitouch&) = delete;

    bool load(std::string_view path) override;
    std::optional<CreateListFunction> deviceCreateList() override;
    std::optional<CallbackFunction> registerContactFrameCallback() override;
    std::optional<CallbackFunction> unregisterContactFrameCallback() override;
    std::optional<StartFunction> deviceStart() override;
    std::optional<StopFunction> deviceStop() override;
    std::optional<IsBuiltInFunction> deviceIsBuiltIn() override;

    // The touchpad behind a device reference handed out here; null for any other reference.
    const DeviceDescription* description(MultitouchDevice device) const;
    // Whether the device is being read now (started, and its stream has not ended).
    bool isReading(MultitouchDevice device) const;
    // Waits until the device is no longer read: its stream ended (the touchpad went away, or a
    // test closed its pipe) and the last frame was handed over, or it was stopped.
    void waitUntilEnded(MultitouchDevice device) const;
    // The same for every device handed out so far.
    void waitUntilIdle() const;

    // The line that says a touchpad stopped sending, and why:
    // "multitouch: “Pad” (I2C, /dev/input/event5) stopped sending (No such device); it is read
    // again when it is back".
    static std::string goneLine(const DeviceDescription& touchpad, int error);

private:
    class Device;

    Device* find(MultitouchDevice device) const;

    TouchpadSource& source_;
    Gone gone_;
    mutable std::mutex mutex_; // guards devices_ (the list, not the devices)
    std::vector<std::unique_ptr<Device>> devices_;
};

} // namespace platform::host

} // namespace corvane
