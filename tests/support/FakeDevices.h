#pragma once

#include "platform/MultitouchDevice.h"

#include <cstddef>
#include <cstdint>

namespace corvane {

// Distinct device handles for tests that only compare them, and a frame callback that ignores
// every frame.
inline int fakeDeviceStorage[8];
inline platform::MultitouchDevice fakeDevice(std::size_t index) { return &fakeDeviceStorage[index]; }

inline std::int32_t ignoreFrame(void*, platform::MultitouchDevice, const void*, std::int32_t, double, std::int32_t) {
    return 0;
}

} // namespace corvane
