#pragma once

#include <cstdint>

namespace corvane {

namespace platform::host {

// One event as a kernel event device reports it: the time it happened (seconds on the monotonic
// clock), its type, code and value (the numbers of <linux/input-event-codes.h>).
struct KernelEvent {
    double time = 0;
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;

    friend bool operator==(const KernelEvent&, const KernelEvent&) = default;
};

} // namespace platform::host

} // namespace corvane
