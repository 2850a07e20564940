/*
 * Serialises the action through toJson() into compact, single-line JSON text.
 */
#include "support/ActionPrinting.h"

#include <nlohmann/json.hpp>

namespace corvane {

void PrintTo(const Action& action, std::ostream* out) { *out << action.toJson().dump(); }

} // namespace corvane
