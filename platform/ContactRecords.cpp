/*
 * Lays touches out as fixed-size records in a reusable buffer; the second touch's x lands at 96 +
 * 32 = 128.
 */
#include "platform/ContactRecords.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace platform {

namespace {

// Shifting fixes the byte order on every host: 1.0f, 0x3F800000, becomes 00 00 80 3F.
void putFloat(std::uint8_t* at, float value) {
    static_assert(sizeof(float) == 4);
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i)); // little-endian
    }
}

} // namespace

void encodeContactRecords(const std::vector<Touch>& touches, std::vector<std::uint8_t>& records, std::uint8_t filler) {
    records.resize(touches.size() * contactRecordSize);
    // resize() leaves old bytes in a reused buffer, so everything is overwritten.
    std::fill(records.begin(), records.end(), filler);
    for (std::size_t i = 0; i < touches.size(); ++i) {
        std::uint8_t* record = records.data() + i * contactRecordSize;
        putFloat(record + 32, touches[i].x);
        putFloat(record + 36, touches[i].y);
        putFloat(record + 48, touches[i].size);
    }
}

} // namespace platform

} // namespace corvane
