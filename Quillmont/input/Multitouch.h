#pragma once

#include "ZadizezIved/Touch.h"
#include "platform/MultitouchFramework.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

// The program's binding to the multitouch framework, which reports the raw contacts of every
// trackpad. The framework is loaded by path on first use and never unloaded; its functions are
// looked up by name. When the framework or a function is missing the program still runs and
// simply sees no trackpads. On Linux the framework is the kernel's touchpads read through evdev,
// which has nothing to load and ignores the path; the path and the byte records below are what
// the simulated desktop's framework models.
class Multitouch {
public:
    static constexpr std::string_view frameworkPath =
        "/System/Library/PrivateFrameworks/MultitouchSupport.framework/MultitouchSupport";
    using BuiltInFunction = platform::MultitouchFramework::IsBuiltInFunction;
    using DeviceList = platform::MultitouchFramework::DeviceList;

    explicit Multitouch(platform::MultitouchFramework& framework);
    Multitouch(const Multitouch&) = delete;
    Multitouch& operator=(const Multitouch&) = delete;

    // Stops whatever runs, then registers `callback` with every device of a new device list and
    // starts it. Returns the number of devices started: 0 when nothing could be started, and
    // the earlier number when the running devices could not be stopped (they keep running with
    // the old callback). Null entries of the list are skipped. `keepAlive` is what the
    // callback's context points into: it is held for as long as devices may call the callback,
    // beyond a stop that failed. Main thread.
    int start(platform::ContactFrameCallback callback, std::shared_ptr<const void> keepAlive = nullptr);
    // Unregisters `callback` from every device of the kept list and stops it. True when nothing
    // was running or everything was stopped; false (keeping the list) when the framework or one
    // of the two functions it needs is missing. Main thread.
    bool stop(platform::ContactFrameCallback callback);

    // One frame's contacts from the framework's 96-byte records (x at byte 32, y at 36, size at
    // 48, little-endian), in record order; empty for null records or a count of 0 or less.
    // Callback thread; reads only the memory passed in.
    static std::vector<Touch> touches(const void* records, std::int32_t count);
    // The same into an existing list (cleared first, its storage reused), so that a steady
    // stream of frames does not allocate.
    static void touches(const void* records, std::int32_t count, std::vector<Touch>& into);

    // The framework's "MTDeviceIsBuiltIn", resolved once on first use; null when the framework
    // or the function is missing, which callers take as "no device is built in". Any thread.
    const BuiltInFunction* builtIn();

    // The device list of the last successful start; none when nothing runs.
    const std::optional<DeviceList>& devices() const { return devices_; }

private:
    bool loadFramework();
    static int startedCount(const std::optional<DeviceList>& devices);

    platform::MultitouchFramework& framework_;
    std::once_flag loadOnce_;
    bool loaded_ = false;
    std::once_flag builtInOnce_;
    std::optional<BuiltInFunction> builtIn_;
    std::optional<DeviceList> devices_;
    // The running callback's context.
    std::shared_ptr<const void> keepAlive_;
};

} // namespace corvane
