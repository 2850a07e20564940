#pragma once

#include "ZadizezIved/Touch.h"
#include "platform/ContactRecords.h"
#include "platform/MultitouchDevice.h"

#include <cstdint>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedMultitouch;

// One trackpad of the simulated desktop. Tests feed it contact frames, which it encodes as the
// framework's 96-byte contact records and hands to every callback registered with it while it
// is started, on the calling thread (a test thread stands for the framework's own thread).
class SimulatedTrackpad {
public:
    static constexpr std::size_t recordSize = contactRecordSize;

    SimulatedTrackpad(SimulatedMultitouch& owner, int number, bool builtIn);
    SimulatedTrackpad(const SimulatedTrackpad&) = delete;
    SimulatedTrackpad& operator=(const SimulatedTrackpad&) = delete;

    // The device reference the framework hands out for this trackpad.
    MultitouchDevice device() const { return this; }
    int number() const { return number_; }
    bool isBuiltIn() const { return builtIn_; }

    // Sends one frame; returns how many callbacks received it (0 while not started).
    int feed(const std::vector<Touch>& touches, double timestamp);
    // Sends one frame of raw records (which may be null, with any count).
    int feedRecords(const void* records, std::int32_t count, double timestamp);

    // The framework's record layout: x at byte 32, y at 36, size at 48 of each 96-byte record,
    // little-endian; the bytes in between carry filler that readers must ignore.
    static std::vector<std::uint8_t> encode(const std::vector<Touch>& touches);

private:
    SimulatedMultitouch& owner_;
    int number_;
    bool builtIn_;
};

} // namespace platform::sim

} // namespace corvane
