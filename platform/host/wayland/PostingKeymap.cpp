/*
 * Builds an xkb keymap text with one key for each distinct symbol the program posts, compiles it
 * with xkbcommon and keeps a keyboard state on it. make() yields an object only when context,
 * keymap, state and text all exist, so the other methods use them unchecked. Callers look up a
 * symbol's key with evdevKey(), then report presses and releases to update(), which alone changes
 * the state that flags() reads. Key numbers passed in and out are evdev codes; xkbcommon's are 8
 * higher.
 */
#include "platform/host/wayland/PostingKeymap.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/KeySymbols.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include <xkbcommon/xkbcommon.h>

namespace corvane {

namespace platform::host {

namespace {

// The keymap's first key code: X and xkbcommon keep 0 to 7 free, and evdev's codes start at 8.
constexpr std::uint32_t firstKeyCode = 9;
constexpr std::uint32_t evdevOffset = 8;

// Every symbol the program can post, once each, in the order of the program's key codes.
std::vector<std::uint32_t> postedSymbols() {
    // The order fixes each symbol's key number. A second key for the same symbol would never be
    // found, since evdevKey() stops at the first match.
    std::vector<std::uint32_t> symbols;
    for (std::uint32_t keyCode = 0; keyCode <= 0xff; ++keyCode) {
        auto symbol = keySymbol(static_cast<std::uint16_t>(keyCode));
        if (!symbol) continue;
        bool known = false;
        for (std::uint32_t seen : symbols) known = known || seen == *symbol;
        if (!known) symbols.push_back(*symbol);
    }
    return symbols;
}

std::string symbolName(std::uint32_t symbol) {
    std::array<char, 64> name{};
    // A negative length marks a symbol xkbcommon cannot name; it becomes an empty string, which
    // the keymap builder skips.
    const int length = xkb_keysym_get_name(symbol, name.data(), name.size());
    return length > 0 ? std::string(name.data()) : std::string();
}

// The xkbcommon name of the modifier a key of the combination holds; none for fn.
const char* modifierName(keycombo::ModifierKey key) {
    // These names serve twice, as modifiers in the keymap's text and as the names flags() asks the
    // state about, so both uses must agree.
    switch (key) {
    case keycombo::ModifierKey::control:
        return XKB_MOD_NAME_CTRL;
    case keycombo::ModifierKey::alt:
        return XKB_MOD_NAME_ALT;
    case keycombo::ModifierKey::shift:
        return XKB_MOD_NAME_SHIFT;
    case keycombo::ModifierKey::super:
        return XKB_MOD_NAME_LOGO;
    case keycombo::ModifierKey::fn:
        break;
    }
    return nullptr;
}

} // namespace

std::string postingKeymapSource() {
    const auto symbols = postedSymbols();
    std::string keycodes;
    std::string keys;
    std::string compatibility;
    // For each modifier (by its xkbcommon name): the keys that hold it.
    std::vector<std::pair<std::string, std::string>> modifierKeys;
    auto holds = [&](const std::string& modifier, const std::string& key) {
        for (auto& [name, list] : modifierKeys) {
            if (name == modifier) {
                list += ", " + key;
                return;
            }
        }
        modifierKeys.emplace_back(modifier, key);
    };
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::string name = symbolName(symbols[i]);
        if (name.empty()) continue;
        // The number comes from the symbol's index, so a skipped symbol leaves a gap rather than
        // shifting later ones. Index 0 gives key 9, evdev code 1.
        const std::string key = "<K" + std::to_string(firstKeyCode + i) + ">";
        keycodes += "        " + key + " = " + std::to_string(firstKeyCode + i) + ";\n";
        const std::uint32_t upper = xkb_keysym_to_upper(symbols[i]);
        // The letter a gets the levels a and A; a digit is its own upper case and gets one level.
        // The type is named because xkbcommon would otherwise choose ALPHABETIC for a letter pair,
        // which this keymap does not define. TWO_LEVEL looks at Shift alone, so Caps Lock does not
        // change what these keys type.
        if (upper != symbols[i]) {
            keys += "        key " + key + " { type = \"TWO_LEVEL\", [ " + name + ", " + symbolName(upper) + " ] };\n";
        } else {
            keys += "        key " + key + " { [ " + name + " ] };\n";
        }
        if (symbols[i] == XKB_KEY_Caps_Lock) {
            compatibility += "        interpret Caps_Lock { action = LockMods(modifiers = Lock); };\n";
            holds("Lock", key);
        }
        for (const auto& modifier : keycombo::modifierKeys()) {
            const char* modifierText = modifierName(modifier.key);
            auto modifierKeySymbols = modifierSymbols(modifier.key);
            if (!modifierText || !modifierKeySymbols) continue;
            if (symbols[i] != modifierKeySymbols->left && symbols[i] != modifierKeySymbols->right) continue;
            // SetMods lasts while the key is down, whereas the LockMods of Caps Lock stays on
            // after release.
            compatibility += "        interpret " + name + " { action = SetMods(modifiers = " + modifierText +
                             "); };\n";
            holds(modifierText, key);
        }
    }
    std::string modifierMap;
    for (const auto& [modifier, list] : modifierKeys)
        modifierMap += "        modifier_map " + modifier + " { " + list + " };\n";
    return "xkb_keymap {\n"
           "    xkb_keycodes \"corvane\" {\n"
           "        minimum = 8;\n"
           "        maximum = 255;\n" +
           keycodes +
           "    };\n"
           "    xkb_types \"corvane\" {\n"
           "        virtual_modifiers NumLock;\n"
           "        type \"ONE_LEVEL\" { modifiers = none; map[none] = Level1; level_name[Level1] = \"Any\"; };\n"
           "        type \"TWO_LEVEL\" { modifiers = Shift; map[Shift] = Level2; level_name[Level1] = \"Base\"; "
           "level_name[Level2] = \"Shift\"; };\n"
           "    };\n"
           "    xkb_compatibility \"corvane\" {\n" +
           compatibility +
           "    };\n"
           "    xkb_symbols \"corvane\" {\n" +
           keys + modifierMap +
           "    };\n"
           "};\n";
}

std::unique_ptr<PostingKeymap> PostingKeymap::make(std::string& why) {
    std::unique_ptr<PostingKeymap> made(new PostingKeymap());
    // The flags keep the system's xkb directories and environment variables out, so the result
    // depends on the text alone, which includes nothing.
    made->context_ = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!made->context_) {
        why = "xkbcommon cannot be set up";
        return nullptr;
    }
    const std::string source = postingKeymapSource();
    made->keymap_ = xkb_keymap_new_from_string(made->context_, source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!made->keymap_) {
        why = "xkbcommon refuses the program's keymap";
        return nullptr;
    }
    made->state_ = xkb_state_new(made->keymap_);
    char* text = xkb_keymap_get_as_string(made->keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    // One message covers both failures; free() accepts null, so the text can be released whether
    // or not it was written.
    if (!made->state_ || !text) {
        free(text);
        why = "xkbcommon cannot write the program's keymap";
        return nullptr;
    }
    made->text_ = text;
    free(text);
    return made;
}

// Runs on half-built objects too, when make() gives up early, hence the null tests.
PostingKeymap::~PostingKeymap() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

std::optional<std::uint32_t> PostingKeymap::evdevKey(std::uint32_t symbol) const {
    const xkb_keycode_t lowest = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t highest = xkb_keymap_max_keycode(keymap_);
    // Starting no lower than 8 keeps the subtraction from wrapping below zero.
    for (xkb_keycode_t key = std::max<xkb_keycode_t>(lowest, evdevOffset); key <= highest; ++key) {
        if (symbolOf(key - evdevOffset) == symbol) return key - evdevOffset;
    }
    return std::nullopt;
}

std::uint32_t PostingKeymap::symbolOf(std::uint32_t evdevKey) const {
    const xkb_keysym_t* symbols = nullptr;
    // Only layout 0, level 0 is read, so evdevKey() finds a but not A, which is typed as a with
    // Shift.
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, evdevKey + evdevOffset, 0, 0, &symbols);
    return count > 0 ? symbols[0] : 0;
}

PostingKeymap::Modifiers PostingKeymap::update(std::uint32_t evdevKey, bool down) {
    xkb_state_update_key(state_, evdevKey + evdevOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    // In the keymap's bits, holding Shift shows as depressed 1, and Caps Lock pressed and let go
    // leaves locked 2.
    return {.depressed = xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            .latched = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            .locked = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            .group = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
}

std::uint64_t PostingKeymap::flags() const {
    std::uint64_t held = 0;
    for (const auto& modifier : keycombo::modifierKeys()) {
        const char* name = modifierName(modifier.key);
        // The query answers -1 for a name the keymap does not know, so only a positive answer
        // counts as held. Effective includes latched and locked modifiers as well as pressed ones.
        if (name && xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0) held |= modifier.flag;
    }
    return held;
}

} // namespace platform::host

} // namespace corvane
