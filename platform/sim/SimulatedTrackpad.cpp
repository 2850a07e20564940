#include "platform/sim/SimulatedTrackpad.h"

#include "platform/sim/SimulatedMultitouch.h"

#include <cstring>

namespace corvane {

namespace platform::sim {

namespace {

void putFloat(std::uint8_t* at, float value) {
    static_assert(sizeof(float) == 4);
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i)); // little-endian
    }
}

} // namespace

SimulatedTrackpad::SimulatedTrackpad(SimulatedMultitouch& owner, int number, bool builtIn)
    : owner_(owner), number_(number), builtIn_(builtIn) {}

std::vector<std::uint8_t> SimulatedTrackpad::encode(const std::vector<Touch>& touches) {
    std::vector<std::uint8_t> records(touches.size() * recordSize, 0xA5);
    for (std::size_t i = 0; i < touches.size(); ++i) {
        std::uint8_t* record = records.data() + i * recordSize;
        putFloat(record + 32, touches[i].x);
        putFloat(record + 36, touches[i].y);
        putFloat(record + 48, touches[i].size);
    }
    return records;
}

int SimulatedTrackpad::feed(const std::vector<Touch>& touches, double timestamp) {
    auto records = encode(touches);
    return owner_.deliver(*this, touches.empty() ? nullptr : records.data(), static_cast<std::int32_t>(touches.size()),
                          timestamp);
}

int SimulatedTrackpad::feedRecords(const void* records, std::int32_t count, double timestamp) {
    return owner_.deliver(*this, records, count, timestamp);
}

} // namespace platform::sim

} // namespace corvane
