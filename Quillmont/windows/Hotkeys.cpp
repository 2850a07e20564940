#include "Quillmont/windows/Hotkeys.h"

namespace corvane {

std::optional<LentoraAction> Hotkeys::action(const KeyCombo& combo) {
    constexpr std::uint64_t shiftCommand = KeyCombo::maskShift | KeyCombo::maskCommand;
    constexpr std::uint64_t controlOption = KeyCombo::maskControl | KeyCombo::maskAlternate;
    if (combo.flags == shiftCommand) {
        for (const auto& other : otherBindings) {
            if (other.keyCode == combo.keyCode) return other.action;
        }
        return std::nullopt;
    }
    if (combo.flags != controlOption) return std::nullopt;
    for (const auto& binding : bindings) {
        if (binding.keyCode == combo.keyCode) return binding.action;
    }
    return std::nullopt;
}

std::optional<std::string> Hotkeys::shortcut(LentoraAction action) {
    for (const auto& other : otherBindings) {
        if (other.action == action) return std::string(other.label);
    }
    for (const auto& binding : bindings) {
        if (binding.action == action) return "\u2303\u2325" + std::string(binding.label);
    }
    return std::nullopt;
}

Hotkeys& Hotkeys::shared() {
    static Hotkeys hotkeys;
    return hotkeys;
}

} // namespace corvane
