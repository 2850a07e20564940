#pragma once

#include "ZadizezIved/Touch.h"

#include <cstdint>
#include <span>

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
// A framework that reads the contacts itself (this host's touchpads) has no records to hand over:
// it calls the callback's `touched` function with the frame's touches, typed, instead.
//
// The context lets a callback reach its own state without a process-wide variable. Registering
// and unregistering compare the functions and the context together.
struct ContactFrameCallback {
    using Function = std::int32_t (*)(void* context, MultitouchDevice device, const void* records, std::int32_t count,
                                      double timestamp, std::int32_t frameNumber);
    using TouchesFunction = std::int32_t (*)(void* context, MultitouchDevice device, std::span<const Touch> touches,
                                             double timestamp, std::int32_t frameNumber);

    ContactFrameCallback() = default;
    // Implicit, so that a function that needs no context serves as a callback as it is.
    ContactFrameCallback(Function called, void* passed = nullptr, TouchesFunction touchesCalled = nullptr)
        : function(called), context(passed), touched(touchesCalled) {}

    std::int32_t operator()(MultitouchDevice device, const void* records, std::int32_t count, double timestamp,
                            std::int32_t frameNumber) const {
        return function(context, device, records, count, timestamp, frameNumber);
    }
    // The frame as typed touches; 0 without a `touched` function.
    std::int32_t operator()(MultitouchDevice device, std::span<const Touch> touches, double timestamp,
                            std::int32_t frameNumber) const {
        return touched ? touched(context, device, touches, timestamp, frameNumber) : 0;
    }
    friend bool operator==(const ContactFrameCallback&, const ContactFrameCallback&) = default;

    Function function = nullptr;
    void* context = nullptr;
    TouchesFunction touched = nullptr;
};

} // namespace platform

} // namespace corvane
