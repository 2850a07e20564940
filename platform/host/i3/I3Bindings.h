#pragma once

#include "platform/KeySymbols.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// A key combination as sway's and i3's bindsym write it: the modifiers (Ctrl, Mod1 for Alt,
// Shift, Mod4 for Super), then the key symbol's name: "Ctrl+Mod1+Left".
std::string bindsymCombination(const KeyBinding& binding);

// One form for every way of writing the same combination ("mod1+ctrl+LEFT" and "Ctrl+Alt+Left"
// alike), to compare them; none for text that names no key.
std::optional<std::string> normalCombination(std::string_view combination);

// The combinations a configuration binds in the default mode (bindsym lines and bindsym { … }
// blocks, after its `set $name value` variables), in normalCombination's form. Bindings of
// other modes, bindcode lines and the bar's mouse bindings are not the keyboard's in the default
// mode and are left out.
std::set<std::string> configuredCombinations(std::string_view configuration);

} // namespace platform::host

} // namespace corvane
