/*
 * Translates a Qt key press to a macOS key code and event flags in two lookups: from the Qt key to
 * a key-combo name in one of two tables here, then from that name to a code in
 * keycombo::keyCodes(). The name joins the two, so it must be spelled here just as it is there.
 * Modifiers take a separate path through keycombo::modifierKeys(). Both tables here are built on
 * first use and not changed afterwards.
 */
#include "Quillmont/settings/qt/QtKeyCodes.h"

#include "ZadizezIved/KeyCombo.h"

#include <QKeyEvent>

#include <string_view>
#include <unordered_map>

namespace corvane {

namespace {

// Qt keys without a keypad flag, by key-combo name.
const std::unordered_map<int, std::string_view>& namedKeys() {
    // Built by a lambda because the letters, digits and function keys are filled in by loops. The
    // views point at string literals, so they stay valid as long as the table does.
    static const std::unordered_map<int, std::string_view> keys = [] {
        std::unordered_map<int, std::string_view> table = {
            {Qt::Key_Return, "return"},
            {Qt::Key_Enter, "return"},
            {Qt::Key_Tab, "tab"},
            {Qt::Key_Backtab, "tab"},
            {Qt::Key_Space, "space"},
            {Qt::Key_Backspace, "delete"},
            {Qt::Key_Delete, "forwarddelete"},
            {Qt::Key_Escape, "escape"},
            {Qt::Key_Help, "help"},
            {Qt::Key_Home, "home"},
            {Qt::Key_End, "end"},
            {Qt::Key_PageUp, "pageup"},
            {Qt::Key_PageDown, "pagedown"},
            {Qt::Key_Left, "left"},
            {Qt::Key_Right, "right"},
            {Qt::Key_Up, "up"},
            {Qt::Key_Down, "down"},
            {Qt::Key_Clear, "keypad-clear"},
            {Qt::Key_Minus, "-"},
            {Qt::Key_Equal, "="},
            {Qt::Key_BracketLeft, "["},
            {Qt::Key_BracketRight, "]"},
            {Qt::Key_Backslash, "\\"},
            {Qt::Key_Semicolon, ";"},
            {Qt::Key_Apostrophe, "'"},
            {Qt::Key_Comma, ","},
            {Qt::Key_Period, "."},
            {Qt::Key_Slash, "/"},
            {Qt::Key_QuoteLeft, "`"},
            {Qt::Key_section, "iso-section"},
            // Shifted symbols of a US keyboard name the key they are on.
            {Qt::Key_Exclam, "1"},
            {Qt::Key_At, "2"},
            {Qt::Key_NumberSign, "3"},
            {Qt::Key_Dollar, "4"},
            {Qt::Key_Percent, "5"},
            {Qt::Key_AsciiCircum, "6"},
            {Qt::Key_Ampersand, "7"},
            {Qt::Key_Asterisk, "8"},
            {Qt::Key_ParenLeft, "9"},
            {Qt::Key_ParenRight, "0"},
            {Qt::Key_Underscore, "-"},
            {Qt::Key_Plus, "="},
            {Qt::Key_BraceLeft, "["},
            {Qt::Key_BraceRight, "]"},
            {Qt::Key_Bar, "\\"},
            {Qt::Key_Colon, ";"},
            {Qt::Key_QuoteDbl, "'"},
            {Qt::Key_Less, ","},
            {Qt::Key_Greater, "."},
            {Qt::Key_Question, "/"},
            {Qt::Key_AsciiTilde, "`"},
        };
        static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                              "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        // Qt numbers these keys consecutively: Key_A + 2 is Key_C and gets "c". The digit and
        // function key loops below rely on the same, up to Key_F1 + 19, which is F20.
        for (int i = 0; i < 26; ++i) table[Qt::Key_A + i] = letters[i];
        static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 10; ++i) table[Qt::Key_0 + i] = digits[i];
        static const char* const functions[] = {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10",
                                                "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20"};
        for (int i = 0; i < 20; ++i) table[Qt::Key_F1 + i] = functions[i];
        return table;
    }();
    return keys;
}

// Keys of the numeric keypad.
const std::unordered_map<int, std::string_view>& keypadKeys() {
    // Qt gives a keypad key the same code as its twin on the main keyboard, and only the keypad
    // modifier tells them apart. Key_1 is therefore "1" in the other table and "keypad-1" here.
    static const std::unordered_map<int, std::string_view> keys = {
        {Qt::Key_0, "keypad-0"},
        {Qt::Key_1, "keypad-1"},
        {Qt::Key_2, "keypad-2"},
        {Qt::Key_3, "keypad-3"},
        {Qt::Key_4, "keypad-4"},
        {Qt::Key_5, "keypad-5"},
        {Qt::Key_6, "keypad-6"},
        {Qt::Key_7, "keypad-7"},
        {Qt::Key_8, "keypad-8"},
        {Qt::Key_9, "keypad-9"},
        {Qt::Key_Period, "keypad-decimal"},
        {Qt::Key_Comma, "keypad-comma"},
        {Qt::Key_Asterisk, "keypad-multiply"},
        {Qt::Key_Plus, "keypad-plus"},
        {Qt::Key_Minus, "keypad-minus"},
        {Qt::Key_Slash, "keypad-divide"},
        {Qt::Key_Equal, "keypad-equals"},
        {Qt::Key_Enter, "keypad-enter"},
        {Qt::Key_Clear, "keypad-clear"},
    };
    return keys;
}

// The Qt modifier a keyboard's modifier key holds, as Qt reports keys on Linux: the Control key
// is Control, Super is Meta. Qt knows no fn.
int qtModifier(keycombo::ModifierKey key) {
    switch (key) {
    case keycombo::ModifierKey::control:
        return Qt::ControlModifier;
    case keycombo::ModifierKey::alt:
        return Qt::AltModifier;
    case keycombo::ModifierKey::shift:
        return Qt::ShiftModifier;
    case keycombo::ModifierKey::super:
        return Qt::MetaModifier;
    // No Qt modifier stands for fn, so it ends as NoModifier, which macModifierFlags() skips.
    case keycombo::ModifierKey::fn:
        break;
    }
    return Qt::NoModifier;
}

} // namespace

// macKeyPress() returns none for these keys as well, since neither table lists them. A caller has
// to ask here to tell a lone modifier from a key that has no name.
bool isModifierKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

std::uint64_t macModifierFlags(int qtModifiers) {
    std::uint64_t flags = 0;
    // Walks the key-combo table so that the flag values come from there alone. Control and Shift
    // held together give the flags of those two entries combined by OR.
    for (const auto& modifier : keycombo::modifierKeys()) {
        const int held = qtModifier(modifier.key);
        if (held != Qt::NoModifier && (qtModifiers & held) != 0) flags |= modifier.flag;
    }
    // The keypad bit is handled apart because qtModifier() maps no modifier key to it.
    if (qtModifiers & Qt::KeypadModifier) flags |= KeyCombo::maskNumericPad;
    return flags;
}

std::optional<QtKeyPress> macKeyPress(const QKeyEvent& event) {
    const int modifiers = static_cast<int>(event.modifiers());
    std::optional<std::string_view> name;
    // The keypad table goes first, otherwise a keypad 1 would be found as the plain "1".
    if (modifiers & Qt::KeypadModifier) {
        if (auto found = keypadKeys().find(event.key()); found != keypadKeys().end()) name = found->second;
    }
    // Also reached by keypad keys the first table lacks. An arrow reported with the keypad
    // modifier is named "left" here, and its flags still carry the numeric pad mask.
    if (!name) {
        if (auto found = namedKeys().find(event.key()); found != namedKeys().end()) name = found->second;
    }
    if (!name) return std::nullopt;
    const auto& codes = keycombo::keyCodes();
    auto code = codes.find(*name);
    // A name that the key-combo table does not know gives none, just like a key without a name.
    if (code == codes.end()) return std::nullopt;
    // The Shift flag is kept beside the unshifted key: Shift+1 arrives as Key_Exclam, is named
    // "1", and the code of the 1 key together with Shift stands for "!".
    return QtKeyPress{code->second, macModifierFlags(modifiers)};
}

} // namespace corvane
