#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace corvane {

namespace platform::host {

// The keymap of the program's own virtual keyboard: every key symbol the program can post sits on
// a key of its own (letters with their capitals on the Shift level), so that any key of a
// combination types as meant whatever layout the user's keyboards have. Made and checked with
// xkbcommon, which also keeps the keyboard's modifier state as keys go down and up.
class PostingKeymap {
public:
    // The modifier state a keyboard announces (wl_keyboard's modifiers, in this keymap's bits).
    struct Modifiers {
        std::uint32_t depressed = 0;
        std::uint32_t latched = 0;
        std::uint32_t locked = 0;
        std::uint32_t group = 0;

        friend bool operator==(const Modifiers&, const Modifiers&) = default;
    };

    // None, with why, when xkbcommon cannot be set up or refuses the keymap.
    static std::unique_ptr<PostingKeymap> make(std::string& why);
    ~PostingKeymap();
    PostingKeymap(const PostingKeymap&) = delete;
    PostingKeymap& operator=(const PostingKeymap&) = delete;

    // The keymap as xkbcommon writes it (wl_keyboard's keymap format xkb_v1), without the
    // terminating zero that a shared keymap carries.
    const std::string& text() const { return text_; }
    // The evdev key code (the keymap's key code minus 8) of the key that types a symbol; none
    // when the keymap has no key for it.
    std::optional<std::uint32_t> evdevKey(std::uint32_t symbol) const;
    // The key code's symbol at the keyboard's first level, as a client reading the keymap sees
    // it; 0 for a key the keymap lacks.
    std::uint32_t symbolOf(std::uint32_t evdevKey) const;

    // The modifier state after a key went down or up.
    Modifiers update(std::uint32_t evdevKey, bool down);
    // The program's modifier flags (KeyCombo's masks) that are held now.
    std::uint64_t flags() const;

private:
    PostingKeymap() = default;

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::string text_;
};

// The keymap's source in xkbcommon's text format, before xkbcommon reads it: one key per symbol
// the program posts. Exposed for the tests.
std::string postingKeymapSource();

} // namespace platform::host

} // namespace corvane
