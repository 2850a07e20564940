/*
 * Turns touches into contact records and passes each frame to the owner, whose result is returned
 * to the caller.
 */
#include "platform/sim/SimulatedTrackpad.h"

#include "platform/ContactRecords.h"
#include "platform/sim/SimulatedMultitouch.h"

namespace corvane {

namespace platform::sim {

SimulatedTrackpad::SimulatedTrackpad(SimulatedMultitouch& owner, int number, bool builtIn)
    : owner_(owner), number_(number), builtIn_(builtIn) {}

std::vector<std::uint8_t> SimulatedTrackpad::encode(const std::vector<Touch>& touches) {
    std::vector<std::uint8_t> records;
    // 0xA5 is the filler, so a reader that strays outside the fields gets nonzero bytes.
    encodeContactRecords(touches, records, 0xA5);
    return records;
}

int SimulatedTrackpad::feed(const std::vector<Touch>& touches, double timestamp) {
    auto records = encode(touches);
    // The buffer is gone once this call returns; an empty frame goes out as null with count 0.
    return owner_.deliver(*this, touches.empty() ? nullptr : records.data(), static_cast<std::int32_t>(touches.size()),
                          timestamp);
}

int SimulatedTrackpad::feedRecords(const void* records, std::int32_t count, double timestamp) {
    return owner_.deliver(*this, records, count, timestamp);
}

} // namespace platform::sim

} // namespace corvane
