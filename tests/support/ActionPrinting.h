#pragma once

#include "Quillmont/model/Action.h"

#include <ostream>

namespace corvane {

// Lets GoogleTest show actions as their JSON objects in failure messages.
void PrintTo(const Action& action, std::ostream* out);

} // namespace corvane
