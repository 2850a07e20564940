#pragma once

#include <cstdint>

namespace corvane {

namespace platform {

// A multitouch device: the opaque reference the multitouch framework hands over with every
// frame. Compared by identity only; no reference is taken on it.
using MultitouchDevice = const void*;

// The contact-frame callback the framework calls for every frame of a started device, with the
// context it was registered with, the device (may be null), the frame's contact records (96 bytes
// each, may be null), the number of contacts, the timestamp in seconds and the frame number. The result is ignored by
// the framework; the program returns 0.
//
// The context lets a callback reach its own state without a process-wide variable. Registering
// and unregistering compare function and context together.
struct ContactFrameCallback {
    using Function = std::int32_t (*)(void* context, MultitouchDevice device, const void* records, std::int32_t count,
                                      double timestamp, std::int32_t frameNumber);

    ContactFrameCallback() = default;
    // Implicit, so that a function that needs no context serves as a callback as it is.
    ContactFrameCallback(Function called, void* passed = nullptr) : function(called), context(passed) {}

    std::int32_t operator()(MultitouchDevice device, const void* records, std::int32_t count, double timestamp,
                            std::int32_t frameNumber) const {
        return function(context, device, records, count, timestamp, frameNumber);
    }
    friend bool operator==(const ContactFrameCallback&, const ContactFrameCallback&) = default;

    Function function = nullptr;
    void* context = nullptr;
};

} // namespace platform

} // namespace corvane
