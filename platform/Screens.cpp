/*
 * Hashes an output name to a nonzero number; distinct names can still collide.
 */
#include "platform/Screens.h"

namespace corvane {

namespace platform {

std::uint32_t displayNumberForName(std::string_view name) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (char byte : name) {
        // The cast keeps bytes from 0x80 up from sign-extending into the hash's upper bits.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

} // namespace platform

} // namespace corvane
