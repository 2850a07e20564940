/*
 * Writes a counter, increased before each use, into the last eight bytes of a UUID.
 */
#include "platform/sim/SimulatedIdentifiers.h"

namespace corvane {

namespace platform::sim {

Uuid SimulatedIdentifiers::newUuid() {
    std::uint64_t number = ++made_;
    Uuid::Bytes bytes{};
    // The lowest byte goes last: number 258 ends in 1, 2.
    for (std::size_t index = bytes.size(); index-- > bytes.size() - sizeof number; number >>= 8)
        bytes[index] = static_cast<std::uint8_t>(number & 0xFF);
    return Uuid::version4(bytes);
}

} // namespace platform::sim

} // namespace corvane
