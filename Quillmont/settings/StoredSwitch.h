#pragma once

#include <string_view>

namespace corvane {

namespace platform {
class Defaults;
}

// A switch kept in the user defaults: the Boolean stored under the key, else the fallback (also
// when something other than a Boolean is stored there).
bool storedSwitch(const platform::Defaults& defaults, std::string_view key, bool fallback);

} // namespace corvane
