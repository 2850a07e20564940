#pragma once

#include "Quillmont/actions/Action.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace corvane {

// Lets GoogleTest show actions as their JSON objects in failure messages.
inline void PrintTo(const Action& action, std::ostream* out) { *out << action.toJson().dump(); }

} // namespace corvane
