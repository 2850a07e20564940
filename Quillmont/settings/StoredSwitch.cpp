/*
 * Makes one lookup in the defaults, and a missing or non-Boolean value gives the fallback.
 */
#include "Quillmont/settings/StoredSwitch.h"

#include "platform/Defaults.h"

namespace corvane {

bool storedSwitch(const platform::Defaults& defaults, std::string_view key, bool fallback) {
    auto stored = defaults.object(key);
    return stored && stored->boolean() ? *stored->boolean() : fallback;
}

} // namespace corvane
