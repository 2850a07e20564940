/*
 * Translates between the program's key codes and the Linux kernel's evdev codes in both
 * directions. One fixed table serves the ordinary keys both ways: linuxKeyCode() looks a key up by
 * its program code, and programKeyCode() searches the same entries by value. Modifiers come from a
 * second table, joined once from the key-combo modifier list and the kernel codes in
 * modifierCodes(), and both directions turn to it only after the key table has no match.
 */
#include "platform/LinuxKeyCodes.h"

#include "ZadizezIved/KeyCombo.h"

#include <linux/input-event-codes.h>

#include <unordered_map>

namespace corvane {

namespace platform {

namespace {

// Kernel codes of one modifier's two keys, used only while the modifier table is being built.
struct Codes {
    std::uint16_t left;
    std::uint16_t right;
};

// The keys of a PC keyboard that hold each modifier; none for fn, which the kernel never sees.
std::optional<Codes> modifierCodes(keycombo::ModifierKey key) {
    // As with the key symbols, fn is the case that falls through to the empty result, which keeps
    // it out of the modifier table.
    switch (key) {
    case keycombo::ModifierKey::control:
        return Codes{KEY_LEFTCTRL, KEY_RIGHTCTRL};
    case keycombo::ModifierKey::alt:
        return Codes{KEY_LEFTALT, KEY_RIGHTALT};
    case keycombo::ModifierKey::shift:
        return Codes{KEY_LEFTSHIFT, KEY_RIGHTSHIFT};
    case keycombo::ModifierKey::super:
        return Codes{KEY_LEFTMETA, KEY_RIGHTMETA};
    case keycombo::ModifierKey::fn:
        break;
    }
    return std::nullopt;
}

// The program's key codes to the keys at the same place on a PC keyboard (the X side maps the
// same key codes to the symbols those keys carry).
const std::unordered_map<std::uint16_t, std::uint16_t>& keyTable() {
    // No kernel code appears twice here, and programKeyCode() depends on that: the map has no
    // fixed order, so with a duplicate the program code it returned would be arbitrary. Entries go
    // by position, not by the character typed: code 10 is KEY_102ND, the extra key of ISO
    // keyboards.
    static const std::unordered_map<std::uint16_t, std::uint16_t> table{
        {0, KEY_A},           {1, KEY_S},          {2, KEY_D},           {3, KEY_F},
        {4, KEY_H},           {5, KEY_G},          {6, KEY_Z},           {7, KEY_X},
        {8, KEY_C},           {9, KEY_V},          {10, KEY_102ND},      {11, KEY_B},
        {12, KEY_Q},          {13, KEY_W},         {14, KEY_E},          {15, KEY_R},
        {16, KEY_Y},          {17, KEY_T},         {18, KEY_1},          {19, KEY_2},
        {20, KEY_3},          {21, KEY_4},         {22, KEY_6},          {23, KEY_5},
        {24, KEY_EQUAL},      {25, KEY_9},         {26, KEY_7},          {27, KEY_MINUS},
        {28, KEY_8},          {29, KEY_0},         {30, KEY_RIGHTBRACE}, {31, KEY_O},
        {32, KEY_U},          {33, KEY_LEFTBRACE}, {34, KEY_I},          {35, KEY_P},
        {36, KEY_ENTER},      {37, KEY_L},         {38, KEY_J},          {39, KEY_APOSTROPHE},
        {40, KEY_K},          {41, KEY_SEMICOLON}, {42, KEY_BACKSLASH},  {43, KEY_COMMA},
        {44, KEY_SLASH},      {45, KEY_N},         {46, KEY_M},          {47, KEY_DOT},
        {48, KEY_TAB},        {49, KEY_SPACE},     {50, KEY_GRAVE},      {51, KEY_BACKSPACE},
        {53, KEY_ESC},        {57, KEY_CAPSLOCK},  {64, KEY_F17},        {65, KEY_KPDOT},
        {67, KEY_KPASTERISK}, {69, KEY_KPPLUS},    {71, KEY_CLEAR},      {75, KEY_KPSLASH},
        {76, KEY_KPENTER},    {78, KEY_KPMINUS},   {79, KEY_F18},        {80, KEY_F19},
        {81, KEY_KPEQUAL},    {82, KEY_KP0},       {83, KEY_KP1},        {84, KEY_KP2},
        {85, KEY_KP3},        {86, KEY_KP4},       {87, KEY_KP5},        {88, KEY_KP6},
        {89, KEY_KP7},        {90, KEY_F20},       {91, KEY_KP8},        {92, KEY_KP9},
        {93, KEY_YEN},        {94, KEY_RO},        {95, KEY_KPCOMMA},    {96, KEY_F5},
        {97, KEY_F6},         {98, KEY_F7},        {99, KEY_F3},         {100, KEY_F8},
        {101, KEY_F9},        {102, KEY_MUHENKAN}, {103, KEY_F11},       {104, KEY_KATAKANAHIRAGANA},
        {105, KEY_F13},       {106, KEY_F16},      {107, KEY_F14},       {109, KEY_F10},
        {111, KEY_F12},       {113, KEY_F15},      {114, KEY_HELP},      {115, KEY_HOME},
        {116, KEY_PAGEUP},    {117, KEY_DELETE},   {118, KEY_F4},        {119, KEY_END},
        {120, KEY_F2},        {121, KEY_PAGEDOWN}, {122, KEY_F1},        {123, KEY_LEFT},
        {124, KEY_RIGHT},     {125, KEY_DOWN},     {126, KEY_UP},
    };
    return table;
}

} // namespace

const LinuxModifierTable& linuxModifierKeys() {
    // The lambda runs once, on the first call, and later calls share the finished table.
    static const LinuxModifierTable table = [] {
        LinuxModifierTable result{};
        std::size_t count = 0;
        for (const auto& modifier : keycombo::modifierKeys()) {
            auto found = modifierCodes(modifier.key);
            // A modifier without kernel codes is skipped without using up a row, so the remaining
            // ones stay packed in list order. The count test keeps the writes within the array's
            // four rows should the list grow.
            if (!found || count == result.size()) continue;
            result[count++] = {modifier.flag, modifier.keyCode, modifier.rightKeyCode, found->left, found->right};
        }
        return result;
    }();
    return table;
}

// For example, 0 is found in the key table and gives KEY_A, whereas the left Control key's code
// misses it and gets KEY_LEFTCTRL from the modifier rows.
std::optional<std::uint16_t> linuxKeyCode(std::uint16_t keyCode) {
    const auto& table = keyTable();
    if (auto found = table.find(keyCode); found != table.end()) return found->second;
    for (const auto& modifier : linuxModifierKeys()) {
        // The right-hand code counts only when it differs from the left-hand one. If a modifier
        // had the same code for both, this line would pass it by and the next would choose the
        // left key.
        if (keyCode == modifier.rightKeyCode && keyCode != modifier.keyCode) return modifier.rightCode;
        if (keyCode == modifier.keyCode) return modifier.code;
    }
    return std::nullopt;
}

// A linear search over the key table, since the map is keyed the other way round. KEY_A gives 0,
// and KEY_RIGHTSHIFT gives the right-hand code of the Shift row.
std::optional<std::uint16_t> programKeyCode(std::uint16_t code) {
    for (const auto& [program, kernel] : keyTable()) {
        if (kernel == code) return program;
    }
    for (const auto& modifier : linuxModifierKeys()) {
        if (code == modifier.code) return modifier.keyCode;
        if (code == modifier.rightCode) return modifier.rightKeyCode;
    }
    return std::nullopt;
}

// Caps Lock needs its own test because it lives in the key table and has no row among the
// modifiers.
bool isLinuxModifierCode(std::uint16_t code) {
    if (code == KEY_CAPSLOCK) return true;
    for (const auto& modifier : linuxModifierKeys()) {
        if (code == modifier.code || code == modifier.rightCode) return true;
    }
    return false;
}

} // namespace platform

} // namespace corvane
