#pragma once

#include "ZadizezIved/Touch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

namespace platform {

// The multitouch framework's contact records as a frame callback receives them: 96 bytes a
// contact, back to back, with x at byte 32, y at 36 and size at 48 as little-endian 32-bit
// floats. The bytes in between are filler that readers ignore.
inline constexpr std::size_t contactRecordSize = 96;

// Writes the touches' records into `records` (resized; its storage reused), filling the
// unread bytes with `filler`.
void encodeContactRecords(const std::vector<Touch>& touches, std::vector<std::uint8_t>& records,
                          std::uint8_t filler = 0);

} // namespace platform

} // namespace corvane
