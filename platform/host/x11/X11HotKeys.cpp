/*
 * Turns registrations into passive key grabs on the root window and hands matching presses to the
 * installed handlers. Registering translates the program's key code and modifiers through
 * Keyboard, grabs one combination per lock variant and stores the result in grabs_; handleEvent
 * later strips the lock bits from a press and looks it up there. The constructor builds the
 * keyboard map before subscribing, because handleEvent reads it. A handler may change handlers_ or
 * grabs_ while a press is being delivered.
 */
#include "platform/host/x11/X11HotKeys.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/host/x11/XModifierKeys.h"
#include "platform/host/x11/XTestEvents.h"
#include "platform/host/x11/XcbAccess.h"

#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <array>
#include <tuple>

namespace corvane {

namespace platform::host {

namespace {

constexpr std::uint8_t badAccess = 10;

} // namespace

// The keyboard's map, read once: key symbols to key codes, and which X modifier bit each
// modifier of the key-combo table sets (Alt and Super are Mod1 and Mod4 on most servers, but the
// server says).
struct X11HotKeys::Keyboard {
    xcb_key_symbols_t* symbols = nullptr;
    std::array<std::uint16_t, std::tuple_size_v<XModifierTable>> masks{};
    std::uint16_t numLock = XCB_MOD_MASK_2;

    explicit Keyboard(XConnection& connection) {
        xcb_connection_t* c = xcbOf(connection);
        symbols = xcb_key_symbols_alloc(c);
        XcbPointer<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        if (!mapping || !symbols) return;
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        int perModifier = mapping->keycodes_per_modifier;
        // The eight rows are Shift, Lock, Control and Mod1 to Mod5.
        const XModifierTable& table = xModifierKeys();
        // Row r stands for modifier bit 1 << r, and its key codes begin at r * perModifier: with 4
        // per row, Control (row 2, bit 4) holds slots 8 to 11. A zero slot is unused.
        for (int row = 0; row < 8; ++row) {
            for (int i = 0; i < perModifier; ++i) {
                xcb_keycode_t keycode = keycodes[row * perModifier + i];
                if (keycode == 0) continue;
                auto bit = static_cast<std::uint16_t>(1u << row);
                for (int column = 0; column < 4; ++column) {
                    xcb_keysym_t symbol = xcb_key_symbols_get_keysym(symbols, keycode, column);
                    for (std::size_t m = 0; m < table.size(); ++m) {
                        if (symbol == table[m].symbol || symbol == table[m].rightSymbol) masks[m] = bit;
                    }
                    if (symbol == XK_Num_Lock) numLock = bit;
                }
            }
        }
    }
    ~Keyboard() {
        if (symbols) xcb_key_symbols_free(symbols);
    }

    std::optional<xcb_keycode_t> keycode(std::uint16_t keyCode) const {
        auto symbol = XTestEvents::keySymbol(keyCode);
        if (!symbol || !symbols) return std::nullopt;
        // The library returns an allocated list ending in XCB_NO_SYMBOL, since several keys can
        // carry one symbol; the first is taken.
        XcbPointer<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, *symbol));
        if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
        return codes.get()[0];
    }

    // A registration's modifiers as event flags, then as the X bits their keys set.
    std::uint16_t modifiers(std::uint32_t carbon) const {
        std::uint64_t flags = 0;
        if (carbon & HotKeyService::controlKey) flags |= KeyCombo::maskControl;
        if (carbon & HotKeyService::optionKey) flags |= KeyCombo::maskAlternate;
        if (carbon & HotKeyService::cmdKey) flags |= KeyCombo::maskCommand;
        if (carbon & HotKeyService::shiftKey) flags |= KeyCombo::maskShift;
        // The mask is built from what the server reported: with Shift on bit 0x01 and Super on
        // Mod4 (0x40), shiftKey and cmdKey together give 0x41.
        std::uint16_t mask = 0;
        const XModifierTable& table = xModifierKeys();
        for (std::size_t m = 0; m < table.size(); ++m) {
            if (flags & table[m].flag) mask |= masks[m];
        }
        return mask;
    }

    // The lock modifiers a press may carry on top of a registration's own.
    std::array<std::uint16_t, 4> lockVariants() const {
        // A passive grab matches the modifier state exactly, so each lock state needs a grab of
        // its own. With Num Lock on Mod2 the values are 0, 0x10, 0x02 and 0x12.
        return {0, numLock, XCB_MOD_MASK_LOCK, static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)};
    }
};

X11HotKeys::X11HotKeys(std::shared_ptr<XConnection> connection)
    : connection_(std::move(connection)), keyboard_(std::make_unique<Keyboard>(*connection_)) {
    events_ = connection_->addEventHandler([this](const XEventRef& event) { handleEvent(event); });
}

X11HotKeys::~X11HotKeys() {
    // Events stop first, so none can reach a half-destroyed object; the flush sends the ungrab
    // requests, which xcb only buffers.
    events_.cancel();
    for (const auto& [ref, grab] : grabs_) ungrab(grab);
    connection_->flush();
}

std::optional<HotKeyService::HandlerRef> X11HotKeys::installHandler(Handler handler) {
    HandlerRef ref = nextHandler_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void X11HotKeys::removeHandler(HandlerRef handler) { handlers_.erase(handler); }

void X11HotKeys::ungrab(const Grab& grab) {
    for (std::uint16_t lock : keyboard_->lockVariants()) {
        xcb_ungrab_key(xcbOf(*connection_), grab.keycode, connection_->root(),
                       static_cast<std::uint16_t>(grab.modifiers | lock));
    }
}

HotKeyService::Registration X11HotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                       HotKeyID hotKey) {
    auto keycode = keyboard_->keycode(keyCode);
    if (!keycode) return {eventHotKeyInvalidErr, std::nullopt};
    Grab grab{*keycode, keyboard_->modifiers(modifiers), hotKey};
    xcb_connection_t* c = xcbOf(*connection_);
    std::int32_t status = noErr;
    // xcb_request_check waits for the server's answer on each grab, so a conflict is known before
    // this returns. One refused variant fails the whole registration.
    for (std::uint16_t lock : keyboard_->lockVariants()) {
        auto cookie = xcb_grab_key_checked(c, 1, connection_->root(), static_cast<std::uint16_t>(grab.modifiers | lock),
                                           grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        XcbPointer<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error) {
            // Another client holds it: the window manager, or another program's shortcut.
            status = error->error_code == badAccess ? eventHotKeyExistsErr : eventHotKeyInvalidErr;
        }
    }
    if (status != noErr) {
        // The release covers the refused variants too; an ungrab affects only this client's own
        // grabs.
        ungrab(grab);
        connection_->flush();
        return {status, std::nullopt};
    }
    HotKeyRef ref = nextGrab_++;
    grabs_.emplace(ref, grab);
    return {noErr, ref};
}

std::int32_t X11HotKeys::unregisterHotKey(HotKeyRef hotKey) {
    auto found = grabs_.find(hotKey);
    if (found == grabs_.end()) return eventHotKeyInvalidErr;
    ungrab(found->second);
    grabs_.erase(found);
    connection_->flush();
    return noErr;
}

void X11HotKeys::handleEvent(const XEventRef& event) {
    if (event.type != XCB_KEY_PRESS) return;
    const auto& press = *static_cast<const xcb_key_press_event_t*>(event.event);
    if (press.root != connection_->root()) return;
    // Num Lock on 0x10 and Lock on 0x02 make 0x12, so Control pressed with Num Lock on arrives as
    // 0x14 and compares as 0x04.
    auto lockBits = static_cast<std::uint16_t>(keyboard_->numLock | XCB_MOD_MASK_LOCK);
    // Only the modifier keys count, not the buttons held.
    auto state = static_cast<std::uint16_t>(press.state & 0xff & ~lockBits);
    for (const auto& [ref, grab] : grabs_) {
        if (grab.keycode != press.detail || grab.modifiers != state) continue;
        // Copied because the handler may unregister this very key, which destroys its entry in
        // grabs_.
        HotKeyID id = grab.id;
        // A copy: a handler may remove handlers.
        auto handlers = handlers_;
        for (const auto& [handlerRef, handler] : handlers) {
            // The first handler that answers noErr consumes the press; any other answer passes it
            // to the next.
            if (handler(id) == noErr) break;
        }
        // Leaving here instead of continuing the loop matters: a handler may have erased the entry
        // the iterator stands on.
        return;
    }
}

} // namespace platform::host

} // namespace corvane
