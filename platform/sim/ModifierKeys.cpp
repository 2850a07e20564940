#include "platform/sim/ModifierKeys.h"

#include <array>

namespace corvane {

namespace platform::sim {

namespace {

constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t option = 0x80000;
constexpr std::uint64_t command = 0x100000;
constexpr std::uint64_t function = 0x800000;

constexpr std::array<ModifierKey, 10> keys = {{
    {54, command, "right cmd key"},
    {55, command, "cmd key"},
    {56, shift, "shift key"},
    {57, 0, "caps lock key"},
    {58, option, "opt key"},
    {59, control, "ctrl key"},
    {60, shift, "right shift key"},
    {61, option, "right opt key"},
    {62, control, "right ctrl key"},
    {63, function, "fn key"},
}};

} // namespace

std::optional<ModifierKey> modifierKey(std::uint16_t keyCode) {
    for (const auto& key : keys) {
        if (key.keyCode == keyCode) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace platform::sim

} // namespace corvane
