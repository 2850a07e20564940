/*
 * Translates the program's key codes to xkbcommon key symbols and turns a hot key's registration
 * into a binding. Ordinary keys come from a fixed table, modifier keys from the key-combo modifier
 * list paired with modifierSymbols(), and keySymbol() tries them in that order. keyBinding()
 * builds on keySymbol() and adds the symbol's name and the modifier bits, while isModifierSymbol()
 * goes through the same modifier pairs from the symbol's side. A key without a symbol comes back
 * as none at each step, so callers must check before posting or binding.
 */
#include "platform/KeySymbols.h"

#include "platform/HotKeyService.h"

#include <array>
#include <unordered_map>

#include <xkbcommon/xkbcommon.h>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace corvane {

namespace platform {

namespace {

// The program's key codes to key symbols; the modifier keys' are in modifierSymbols().
const std::unordered_map<std::uint16_t, std::uint32_t>& keySymbols() {
    // Built on the first call and unchanged afterwards, so the reference handed out stays valid
    // for the rest of the run. Letters stand here as their lower-case symbols: code 0 gives
    // XKB_KEY_a, and Shift is carried separately as a modifier.
    static const std::unordered_map<std::uint16_t, std::uint32_t> table{
        {0, XKB_KEY_a},
        {1, XKB_KEY_s},
        {2, XKB_KEY_d},
        {3, XKB_KEY_f},
        {4, XKB_KEY_h},
        {5, XKB_KEY_g},
        {6, XKB_KEY_z},
        {7, XKB_KEY_x},
        {8, XKB_KEY_c},
        {9, XKB_KEY_v},
        {10, XKB_KEY_less},
        {11, XKB_KEY_b},
        {12, XKB_KEY_q},
        {13, XKB_KEY_w},
        {14, XKB_KEY_e},
        {15, XKB_KEY_r},
        {16, XKB_KEY_y},
        {17, XKB_KEY_t},
        {18, XKB_KEY_1},
        {19, XKB_KEY_2},
        {20, XKB_KEY_3},
        {21, XKB_KEY_4},
        {22, XKB_KEY_6},
        {23, XKB_KEY_5},
        {24, XKB_KEY_equal},
        {25, XKB_KEY_9},
        {26, XKB_KEY_7},
        {27, XKB_KEY_minus},
        {28, XKB_KEY_8},
        {29, XKB_KEY_0},
        {30, XKB_KEY_bracketright},
        {31, XKB_KEY_o},
        {32, XKB_KEY_u},
        {33, XKB_KEY_bracketleft},
        {34, XKB_KEY_i},
        {35, XKB_KEY_p},
        {36, XKB_KEY_Return},
        {37, XKB_KEY_l},
        {38, XKB_KEY_j},
        {39, XKB_KEY_apostrophe},
        {40, XKB_KEY_k},
        {41, XKB_KEY_semicolon},
        {42, XKB_KEY_backslash},
        {43, XKB_KEY_comma},
        {44, XKB_KEY_slash},
        {45, XKB_KEY_n},
        {46, XKB_KEY_m},
        {47, XKB_KEY_period},
        {48, XKB_KEY_Tab},
        {49, XKB_KEY_space},
        {50, XKB_KEY_grave},
        {51, XKB_KEY_BackSpace},
        {53, XKB_KEY_Escape},
        {57, XKB_KEY_Caps_Lock},
        {64, XKB_KEY_F17},
        {65, XKB_KEY_KP_Decimal},
        {67, XKB_KEY_KP_Multiply},
        {69, XKB_KEY_KP_Add},
        {71, XKB_KEY_Clear},
        {75, XKB_KEY_KP_Divide},
        {76, XKB_KEY_KP_Enter},
        {78, XKB_KEY_KP_Subtract},
        {79, XKB_KEY_F18},
        {80, XKB_KEY_F19},
        {81, XKB_KEY_KP_Equal},
        {82, XKB_KEY_KP_0},
        {83, XKB_KEY_KP_1},
        {84, XKB_KEY_KP_2},
        {85, XKB_KEY_KP_3},
        {86, XKB_KEY_KP_4},
        {87, XKB_KEY_KP_5},
        {88, XKB_KEY_KP_6},
        {89, XKB_KEY_KP_7},
        {90, XKB_KEY_F20},
        {91, XKB_KEY_KP_8},
        {92, XKB_KEY_KP_9},
        {93, XKB_KEY_yen},
        {94, XKB_KEY_underscore},
        {95, XKB_KEY_KP_Separator},
        {96, XKB_KEY_F5},
        {97, XKB_KEY_F6},
        {98, XKB_KEY_F7},
        {99, XKB_KEY_F3},
        {100, XKB_KEY_F8},
        {101, XKB_KEY_F9},
        {102, XKB_KEY_Eisu_toggle},
        {103, XKB_KEY_F11},
        {104, XKB_KEY_Hiragana_Katakana},
        {105, XKB_KEY_F13},
        {106, XKB_KEY_F16},
        {107, XKB_KEY_F14},
        {109, XKB_KEY_F10},
        {111, XKB_KEY_F12},
        {113, XKB_KEY_F15},
        {114, XKB_KEY_Help},
        {115, XKB_KEY_Home},
        {116, XKB_KEY_Prior},
        {117, XKB_KEY_Delete},
        {118, XKB_KEY_F4},
        {119, XKB_KEY_End},
        {120, XKB_KEY_F2},
        {121, XKB_KEY_Next},
        {122, XKB_KEY_F1},
        {123, XKB_KEY_Left},
        {124, XKB_KEY_Right},
        {125, XKB_KEY_Down},
        {126, XKB_KEY_Up},
    };
    return table;
}

} // namespace

// Each case pairs the left-hand symbol first and the right-hand one second; keySymbol() relies on
// that order. The switch has no default, so a compiler that warns about unhandled enumerators can
// point here when a modifier is added.
std::optional<ModifierSymbols> modifierSymbols(keycombo::ModifierKey key) {
    switch (key) {
    case keycombo::ModifierKey::control:
        return ModifierSymbols{XKB_KEY_Control_L, XKB_KEY_Control_R};
    case keycombo::ModifierKey::alt:
        return ModifierSymbols{XKB_KEY_Alt_L, XKB_KEY_Alt_R};
    case keycombo::ModifierKey::shift:
        return ModifierSymbols{XKB_KEY_Shift_L, XKB_KEY_Shift_R};
    case keycombo::ModifierKey::super:
        return ModifierSymbols{XKB_KEY_Super_L, XKB_KEY_Super_R};
    case keycombo::ModifierKey::fn:
        // Leaves the switch for the empty result, which keySymbol() and isModifierSymbol() both
        // skip over.
        break;
    }
    return std::nullopt;
}

// The table is searched first, and only a miss goes on to the modifier keys. Caps Lock (57) is an
// ordinary table entry, so it is found without the modifier list.
std::optional<std::uint32_t> keySymbol(std::uint16_t keyCode) {
    const auto& table = keySymbols();
    if (auto found = table.find(keyCode); found != table.end()) return found->second;
    for (const auto& modifier : keycombo::modifierKeys()) {
        auto symbols = modifierSymbols(modifier.key);
        if (!symbols) continue;
        // The left-hand code is compared first, so a modifier whose two codes were equal would
        // give its left symbol.
        if (modifier.keyCode == keyCode) return symbols->left;
        if (modifier.rightKeyCode == keyCode) return symbols->right;
    }
    return std::nullopt;
}

// For example, key code 123 with controlKey and shiftKey set gives the symbol XKB_KEY_Left, the
// name "Left", control and shift true, alt and super false.
std::optional<KeyBinding> keyBinding(std::uint16_t keyCode, std::uint32_t modifiers) {
    auto symbol = keySymbol(keyCode);
    if (!symbol) return std::nullopt;
    std::array<char, 64> name{};
    // The return value is the name's length without the closing NUL, or negative for an invalid
    // symbol. The assignment below takes that length as it is, so the buffer has to be longer than
    // the longest name keySymbol() can lead to.
    const int length = xkb_keysym_get_name(*symbol, name.data(), name.size());
    if (length <= 0) return std::nullopt;
    KeyBinding binding;
    binding.symbol = *symbol;
    binding.symbolName.assign(name.data(), static_cast<std::size_t>(length));
    // Each flag is tested by itself, so bits other than these four are dropped without making the
    // binding fail.
    binding.control = (modifiers & HotKeyService::controlKey) != 0;
    binding.alt = (modifiers & HotKeyService::optionKey) != 0;
    binding.shift = (modifiers & HotKeyService::shiftKey) != 0;
    binding.super = (modifiers & HotKeyService::cmdKey) != 0;
    return binding;
}

// Caps Lock is tested separately because modifierSymbols() has no pair for it. Left and right
// symbols count alike.
bool isModifierSymbol(std::uint32_t symbol) {
    if (symbol == XKB_KEY_Caps_Lock) return true;
    for (const auto& modifier : keycombo::modifierKeys()) {
        auto symbols = modifierSymbols(modifier.key);
        if (symbols && (symbol == symbols->left || symbol == symbols->right)) return true;
    }
    return false;
}

} // namespace platform

} // namespace corvane
