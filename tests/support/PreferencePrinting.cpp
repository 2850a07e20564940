/*
 * Prints a preference value as its JSON text, compact on one line.
 */
#include "support/PreferencePrinting.h"

#include <nlohmann/json.hpp>

namespace corvane::platform {

void PrintTo(const PreferenceValue& value, std::ostream* out) { *out << value.toJson().dump(); }

} // namespace corvane::platform
