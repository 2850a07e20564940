/*
 * Turns key, mouse and scroll events into requests to a virtual keyboard and a virtual pointer,
 * either of which may be missing without stopping the other. readyToPost() sets both up on first
 * use, the post methods queue requests and sendPosted() flushes them. Key traffic goes through
 * sendKey(), which keeps three records in step: the keys down here, the modifier state in the
 * keymap and the state last told to the compositor. With the modifiers noted for each key, they
 * let a release undo what its press added and the destructor lift what is still down.
 */
#include "platform/host/wayland/VirtualInputEvents.h"

#include "ZadizezIved/KeyCombo.h"
#include "platform/KeySymbols.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace corvane {

namespace platform::host {

namespace {

// What one wheel step moves, as a mouse wheel reports it to Wayland clients.
constexpr double pixelsPerWheelStep = 15.0;

// Hands the keymap to the compositor as a file of its own (with the terminating zero its readers
// expect); false when no such file can be made.
bool shareKeymap(zwp_virtual_keyboard_v1* keyboard, const std::string& text) {
    const int file = memfd_create("corvane-keymap", MFD_CLOEXEC);
    if (file < 0) return false;
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t wrote = ::write(file, text.c_str() + written, size - written);
        // write() may take only part of the text, so the loop goes on from what was written. A
        // result of 0 ends it too, as repeating that might never finish.
        if (wrote <= 0) {
            ::close(file);
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    // The request carries a copy of the descriptor.
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file, static_cast<std::uint32_t>(size));
    ::close(file);
    return true;
}

// Any number other than 2 or 3, 0 included, counts as the left button.
std::uint32_t evdevButton(unsigned button) {
    switch (button) {
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return BTN_LEFT;
    }
}

} // namespace

VirtualInputEvents::VirtualInputEvents(std::shared_ptr<WaylandConnection> connection, Say say)
    : connection_(std::move(connection)), say_(std::move(say)) {}

VirtualInputEvents::~VirtualInputEvents() {
    // Releases are requests on the keyboard and pointer, so they come before those are destroyed,
    // and the flush comes last to send it all. On a dead connection nothing is released.
    if (connected()) releaseAll();
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (connection_) connection_->flush();
}

void VirtualInputEvents::start() {
    if (started_) return;
    // Marked before anything can fail, so each failure is logged once and setup is not tried
    // again.
    started_ = true;
    auto said = [this](const std::string& line) {
        if (say_) say_(line);
    };
    if (!connection_ || !connection_->isConnected()) {
        said("Wayland: keys, clicks and scrolls are not posted: the compositor cannot be reached");
        return;
    }
    wl_seat* seat = connection_->seat();
    if (!seat) {
        said("Wayland: keys, clicks and scrolls are not posted: the compositor offers no seat");
        return;
    }
    auto* keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        connection_->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    std::string why;
    // keyboard_ stays set only when the keymap was made and shared, so code that finds keyboard_
    // may use keymap_ unchecked. The protocol accepts no key before a keymap, which is why the
    // keyboard is given up if sharing fails.
    if (!keyboards) {
        said("Wayland: keys are not posted: the compositor offers no virtual keyboard (" +
             std::string(keyboardInterface) + ")");
    } else if (keymap_ = PostingKeymap::make(why); !keymap_) {
        said("Wayland: keys are not posted: " + why);
    } else {
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
        if (!shareKeymap(keyboard_, keymap_->text())) {
            said("Wayland: keys are not posted: the keymap cannot be shared with the compositor");
            zwp_virtual_keyboard_v1_destroy(keyboard_);
            keyboard_ = nullptr;
        }
    }
    // The keyboard lives on without its manager.
    if (keyboards) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboards));
    auto* pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        connection_->bind(&zwlr_virtual_pointer_manager_v1_interface, 2));
    if (!pointers) {
        said("Wayland: clicks and scrolls are not posted: the compositor offers no virtual pointer (" +
             std::string(pointerInterface) + ")");
    } else {
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers, seat);
        zwlr_virtual_pointer_manager_v1_destroy(pointers);
    }
    connection_->flush();
}

bool VirtualInputEvents::connected() {
    if (!connection_) return false;
    if (connection_->isConnected()) return true;
    // The loss is told only if a keyboard or pointer existed; when start() already said the
    // compositor was unreachable, no second line follows.
    if (!saidLost_ && started_ && (keyboard_ || pointer_) && say_) {
        say_("Wayland: keys, clicks and scrolls are no longer posted: the connection to the compositor ended");
    }
    saidLost_ = true;
    return false;
}

bool VirtualInputEvents::available() {
    start();
    // Answers for keys alone: a pointer without a keyboard gives false here, while readyToPost()
    // still lets its clicks through.
    return keyboard_ && connected();
}

std::uint32_t VirtualInputEvents::now() const {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    // Milliseconds, cut to the 32 bits of the protocol's timestamps, so the value wraps about
    // every 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(time.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(time.tv_nsec) / 1'000'000u);
}

bool VirtualInputEvents::readyToPost() {
    start();
    return connected();
}

void VirtualInputEvents::sendKey(std::uint32_t key, bool down, std::int64_t tag) {
    // The listener hears of the press before the request is queued, so it can know the key before
    // a client sees it. Evdev code 1 is reported as 9.
    if (down && keyNoted_) keyNoted_(key + 8, tag);
    zwp_virtual_keyboard_v1_key(keyboard_, now(), key,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (down)
        keysDown_.insert(key);
    else
        keysDown_.erase(key);
    // The compositor is told the modifiers the keymap gives, not left to work them out.
    const auto modifiers = keymap_->update(key, down);
    // An ordinary letter changes no modifier and sends nothing more; a Shift press does, and the
    // new state follows its key request.
    if (modifiers == modifiers_) return;
    modifiers_ = modifiers;
    zwp_virtual_keyboard_v1_modifiers(keyboard_, modifiers.depressed, modifiers.latched, modifiers.locked,
                                      modifiers.group);
}

void VirtualInputEvents::postKey(const KeyboardEvent& event) {
    if (!keyboard_) return;
    auto symbol = keySymbol(event.keyCode);
    if (!symbol) return;
    auto key = keymap_->evdevKey(*symbol);
    if (!key) return;
    const auto tag = event.fields.integer(eventField::eventSourceUserData);
    if (isModifierSymbol(*symbol)) {
        sendKey(*key, event.keyDown, tag);
        return;
    }
    if (event.keyDown) {
        // A modifier already held stays out of the list, so this key's release does not lift it.
        // Cmd+Shift+A with Shift held presses only Super, then A. A repeated press that finds its
        // modifiers still held adds none.
        const std::uint64_t held = keymap_->flags();
        std::vector<std::uint32_t>& around = pressedAround_[*key];
        for (const auto& modifier : keycombo::modifierKeys()) {
            auto symbols = modifierSymbols(modifier.key);
            if (!symbols || (event.flags & modifier.flag) == 0 || (held & modifier.flag) != 0) continue;
            auto modifierKey = keymap_->evdevKey(symbols->left);
            if (!modifierKey) continue;
            sendKey(*modifierKey, true, tag);
            around.push_back(*modifierKey);
        }
        sendKey(*key, true, tag);
        return;
    }
    // A release without a press here sends no key. The key comes up before its modifiers, which go
    // in reverse order: Super down, A down is undone as A up, Super up.
    if (keysDown_.contains(*key)) sendKey(*key, false, tag);
    if (auto around = pressedAround_.find(*key); around != pressedAround_.end()) {
        for (auto modifier = around->second.rbegin(); modifier != around->second.rend(); ++modifier) {
            sendKey(*modifier, false, tag);
        }
        pressedAround_.erase(around);
    }
}

void VirtualInputEvents::postMouse(const MouseEvent& event) {
    if (!pointer_) return;
    const std::uint32_t time = now();
    // Positions count from the layout's corner within a whole-number extent. With the origin at
    // -1920 and a width of 3840, x -100 becomes 1820, and x 5000 gives 6920, clamped to 3839.
    // Without usable bounds the move is skipped, yet a button change still goes out.
    if (auto bounds = connection_->layoutBounds(); bounds && bounds->size.width >= 1 && bounds->size.height >= 1) {
        const double width = std::floor(bounds->size.width);
        const double height = std::floor(bounds->size.height);
        const double x = std::clamp(std::floor(event.location.x - bounds->origin.x), 0.0, width - 1);
        const double y = std::clamp(std::floor(event.location.y - bounds->origin.y), 0.0, height - 1);
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, time, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height));
    }
    if (auto change = mouseButtonChange(event)) {
        const std::uint32_t button = evdevButton(change->button);
        zwlr_virtual_pointer_v1_button(pointer_, time, button,
                                       change->down ? WL_POINTER_BUTTON_STATE_PRESSED
                                                    : WL_POINTER_BUTTON_STATE_RELEASED);
        if (change->down)
            buttonsDown_.insert(button);
        else
            buttonsDown_.erase(button);
    }
    zwlr_virtual_pointer_v1_frame(pointer_);
}

void VirtualInputEvents::postScroll(const ScrollEvent& event) {
    if (!pointer_) return;
    const std::uint32_t time = now();
    // Positive values scroll up (vertical) or left (sideways); Wayland's axes grow down and right.
    constexpr std::array<std::uint32_t, 2> axes{WL_POINTER_AXIS_VERTICAL_SCROLL, WL_POINTER_AXIS_HORIZONTAL_SCROLL};
    bool moved = false;
    for (std::size_t wheel = 0; wheel < std::min(event.wheels.size(), axes.size()); ++wheel) {
        const int steps = scrollSteps(event, wheel, pixelRemainder_[wheel]);
        if (steps == 0) continue;
        // The source is named once, before the first axis of the frame; an event that yields no
        // whole step sends neither source nor frame.
        if (!moved) zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        moved = true;
        // Two steps up become -30.0 axis units and -2 discrete steps.
        zwlr_virtual_pointer_v1_axis_discrete(pointer_, time, axes[wheel],
                                              wl_fixed_from_double(-steps * pixelsPerWheelStep), -steps);
    }
    if (moved) zwlr_virtual_pointer_v1_frame(pointer_);
}

void VirtualInputEvents::releaseAll() {
    if (keyboard_) {
        // sendKey() changes keysDown_ but not pressedAround_, so this walk stays valid while keys
        // go up ahead of the modifiers pressed for them.
        for (const auto& [key, around] : pressedAround_) {
            if (keysDown_.contains(key)) sendKey(key, false, 0);
            for (auto modifier = around.rbegin(); modifier != around.rend(); ++modifier) {
                if (keysDown_.contains(*modifier)) sendKey(*modifier, false, 0);
            }
        }
        // Modifier keys posted on their own are in no list, so the loop after this takes what
        // remains; it ends because sendKey() erases each key it releases.
        pressedAround_.clear();
        while (!keysDown_.empty()) sendKey(*keysDown_.begin(), false, 0);
    }
    if (pointer_ && !buttonsDown_.empty()) {
        for (std::uint32_t button : buttonsDown_) {
            zwlr_virtual_pointer_v1_button(pointer_, now(), button, WL_POINTER_BUTTON_STATE_RELEASED);
        }
        buttonsDown_.clear();
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
}

// The requested state makes no difference, and before start() has made a keymap the answer is 0.
std::uint64_t VirtualInputEvents::flagsState(EventSourceState) { return keymap_ ? keymap_->flags() : 0; }

} // namespace platform::host

} // namespace corvane
