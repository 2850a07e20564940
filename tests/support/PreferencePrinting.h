#pragma once

#include "platform/PreferenceValue.h"

#include <ostream>

namespace corvane {

namespace platform {

// Lets GoogleTest show preference values in their storage form in failure messages.
void PrintTo(const PreferenceValue& value, std::ostream* out);

} // namespace platform

} // namespace corvane
