#pragma once

#include <string_view>

namespace corvane {

// Orders texts for lists a person reads: ignoring case ("alpha" before "Beta"), with canonically
// equivalent texts equal. Negative, zero or positive as `a` sorts before, with or after `b`.
int caseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace corvane
