#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>

namespace corvane {

namespace platform {

// The mouse pointer: where it is and which buttons are held. Main thread.
class Pointer {
public:
    // Bits of pressedButtons().
    static constexpr std::uint32_t leftButton = 1u << 0;
    static constexpr std::uint32_t rightButton = 1u << 1;
    static constexpr std::uint32_t otherButton = 1u << 2;

    virtual ~Pointer() = default;

    // The pointer's location in screen coordinates (origin at the bottom-left corner of the first
    // screen, y upwards).
    virtual Point location() = 0;
    // The mouse buttons held down right now, one bit per button; 0 when none is.
    virtual std::uint32_t pressedButtons() = 0;
};

} // namespace platform

} // namespace corvane
