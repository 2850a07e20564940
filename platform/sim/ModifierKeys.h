#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

namespace platform::sim {

// A modifier key of the keyboard: the flag it holds while down (0 for caps lock, which toggles
// instead) and how the effect log names it (the key-combo format has no names for them).
struct ModifierKey {
    std::uint16_t keyCode;
    std::uint64_t flag;
    std::string_view name;
};

// The modifier key with this virtual key code; none for any other key.
std::optional<ModifierKey> modifierKey(std::uint16_t keyCode);

} // namespace platform::sim

} // namespace corvane
