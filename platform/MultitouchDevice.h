#pragma once

#include <cstdint>

namespace corvane {

namespace platform {

// A multitouch device: the opaque reference the multitouch framework hands over with every
// frame. Compared by identity only; no reference is taken on it.
using MultitouchDevice = const void*;

// The contact-frame callback as the framework calls it (C calling convention) for every frame
// of a started device: the device (may be null), the frame's contact records (96 bytes each,
// may be null), the number of contacts, the timestamp in seconds and the frame number. The
// result is ignored by the framework; the program returns 0.
using ContactFrameCallback = std::int32_t (*)(MultitouchDevice device, const void* records, std::int32_t count,
                                              double timestamp, std::int32_t frameNumber);

} // namespace platform

} // namespace corvane
