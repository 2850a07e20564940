#pragma once

#include <cstdint>

namespace corvane {

// Tag of the keyboard events this program posts, carried in the event source's user-data field
// (event field 42): the letters "CRVN" read as one big-endian 32-bit number. The typing monitor
// ignores events that carry it.
inline constexpr std::int64_t corvaneKeyboardEventTag = (std::int64_t{'C'} << 24) | (std::int64_t{'R'} << 16) |
                                                        (std::int64_t{'V'} << 8) | std::int64_t{'N'};

} // namespace corvane
