#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/KeyCombo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The window actions' system-wide keyboard shortcuts: control+option with an arrow, a letter, a
// digit, Return or Delete, and command+shift+Q for quitting all applications.
class Hotkeys {
public:
    // One control+option hot key; its hot-key id is its position in the table from 1.
    struct Binding {
        LentoraAction action;
        std::uint16_t keyCode;  // virtual key code
        std::string_view label;
    };
    // A hot key with modifiers of its own; registered after the table, with id 18.
    struct OtherBinding {
        LentoraAction action;
        std::uint16_t keyCode;
        std::uint32_t modifiers;  // hot-key service modifier bits
        std::string_view label;
    };

    // Modifier bits of the hot-key service.
    static constexpr std::uint32_t cmdKey = 0x0100;
    static constexpr std::uint32_t shiftKey = 0x0200;
    static constexpr std::uint32_t optionKey = 0x0800;
    static constexpr std::uint32_t controlKey = 0x1000;

    static constexpr std::array<Binding, 17> bindings = {{
        {LentoraAction::left, 123, "\u2190"},
        {LentoraAction::right, 124, "\u2192"},
        {LentoraAction::top, 126, "\u2191"},
        {LentoraAction::bottom, 125, "\u2193"},
        {LentoraAction::topLeft, 32, "U"},
        {LentoraAction::topRight, 34, "I"},
        {LentoraAction::bottomLeft, 38, "J"},
        {LentoraAction::bottomRight, 40, "K"},
        {LentoraAction::split, 18, "1"},
        {LentoraAction::stacked, 19, "2"},
        {LentoraAction::grid2, 20, "3"},
        {LentoraAction::grid2x3, 21, "4"},
        {LentoraAction::maximize, 36, "\u21a9"},
        {LentoraAction::fullscreen, 3, "F"},
        {LentoraAction::center, 8, "C"},
        {LentoraAction::pinOnTop, 35, "P"},
        {LentoraAction::restore, 51, "\u232b"},
    }};
    static constexpr std::uint32_t bindingModifiers = controlKey | optionKey;
    static constexpr std::array<OtherBinding, 1> otherBindings = {{
        {LentoraAction::quitAll, 12, cmdKey | shiftKey, "\u21e7\u2318Q"},
    }};

    // The window action whose hot key is exactly this combination: control+option with a key of
    // the table, or command+shift+Q. Any other flag (caps lock, fn, keypad) matches nothing.
    static std::optional<LentoraAction> action(const KeyCombo& combo);
    // How the action's hot key is shown, e.g. "⌃⌥←" or "⇧⌘Q".
    static std::optional<std::string> shortcut(LentoraAction action);

    // The program's hot keys, created on first use. Main thread.
    static Hotkeys& shared();

    // The actions whose hot key the system refused in the latest registration, in table order;
    // empty while nothing is registered. Registration arrives with the hot-key service, so
    // nothing is refused yet.
    const std::vector<LentoraAction>& unavailable() const { return unavailable_; }

private:
    std::vector<LentoraAction> unavailable_;
};

} // namespace corvane
