#pragma once

#include "platform/PreferenceValue.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace corvane {

namespace platform {

// Lets GoogleTest show preference values in their storage form in failure messages.
inline void PrintTo(const PreferenceValue& value, std::ostream* out) { *out << value.toJson().dump(); }

}  // namespace platform

} // namespace corvane
