/*
 * Fills the UUID's bytes from the random device, one draw per byte, and lets Uuid::version4()
 * build the result.
 */
#include "platform/RandomIdentifiers.h"

#include <cstdint>
#include <random>

namespace corvane {

namespace platform {

Uuid RandomIdentifiers::newUuid() {
    std::random_device source;
    Uuid::Bytes bytes;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(source() & 0xFF);
    return Uuid::version4(bytes);
}

} // namespace platform

} // namespace corvane
