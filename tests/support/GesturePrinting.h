#pragma once

#include <ostream>

#include "ZadizezIved/Gesture.h"

// Lets GoogleTest show gestures by name in failure messages.
inline void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name(); }
