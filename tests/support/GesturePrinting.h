#pragma once

#include <ostream>

#include "ZadizezIved/Gesture.h"

namespace corvane {

// Lets GoogleTest show gestures by name in failure messages.
inline void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name(); }

// Raw-text enumerations (directions, regions, rotations, …) show their raw value.
template <typename Self, typename Cases>
void PrintTo(const RawTextEnum<Self, Cases>& value, std::ostream* out) {
    *out << value.rawValue();
}

} // namespace corvane
