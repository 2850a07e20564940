#pragma once

#include "platform/MultitouchDevice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

// The multitouch framework, bound at run time: it is loaded by path and each of its functions
// is looked up by name, so that the program runs on (and sees no trackpads with) a system where
// the framework or a function is missing. A lookup answers none for a missing function; the
// functions themselves do what the framework's do.
//
// Loading and lookups may happen on any thread. The functions other than isBuiltIn are called
// on the main thread; isBuiltIn also on the framework's callback thread.
class MultitouchFramework {
public:
    // The framework's list of device references; entries may be null.
    using DeviceList = std::vector<MultitouchDevice>;
    using CreateListFunction = std::function<std::optional<DeviceList>()>;
    using CallbackFunction = std::function<void(MultitouchDevice, ContactFrameCallback)>;
    using StartFunction = std::function<void(MultitouchDevice, std::int32_t)>;
    using StopFunction = std::function<void(MultitouchDevice)>;
    using IsBuiltInFunction = std::function<bool(MultitouchDevice)>;

    virtual ~MultitouchFramework() = default;

    // Loads the framework at the path with immediate symbol binding; false when it cannot be
    // loaded. A loaded framework stays loaded.
    virtual bool load(std::string_view path) = 0;

    // The framework's functions, looked up by these names in the loaded framework.
    virtual std::optional<CreateListFunction> deviceCreateList() = 0;             // "MTDeviceCreateList"
    virtual std::optional<CallbackFunction> registerContactFrameCallback() = 0;   // "MTRegisterContactFrameCallback"
    virtual std::optional<CallbackFunction> unregisterContactFrameCallback() = 0; // "MTUnregisterContactFrameCallback"
    virtual std::optional<StartFunction> deviceStart() = 0;                       // "MTDeviceStart"
    virtual std::optional<StopFunction> deviceStop() = 0;                         // "MTDeviceStop"
    virtual std::optional<IsBuiltInFunction> deviceIsBuiltIn() = 0;               // "MTDeviceIsBuiltIn"
};

} // namespace platform

} // namespace corvane
