/*
 * Turns key, mouse and scroll events into calls on an input route and keeps account of what it has
 * pressed. available() opens the route when first asked and moves the state from unopened to open
 * or broken; broken is final. postKey() and postMouse() record what is down, with modifiers
 * pressed on a key's behalf kept apart in pressedAround_. releaseAll() lets go of all of it on
 * failure or destruction, and flagsState() reads the same records.
 */
#include "platform/host/wayland/WaylandEvents.h"

#include "platform/LinuxKeyCodes.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>

namespace corvane {

namespace platform::host {

WaylandEvents::WaylandEvents(std::unique_ptr<InputRoute> route, Say say)
    : route_(std::move(route)), say_(std::move(say)) {}

WaylandEvents::~WaylandEvents() {
    // A route that broke while open was already let go of in failed().
    if (state_ == State::open) releaseAll();
    // The route goes first: it must not report to a service that is half gone.
    route_.reset();
}

bool WaylandEvents::available() {
    if (state_ == State::unopened) {
        auto opened = route_->open([this](std::string why) { failed(why); });
        if (!opened) {
            failed(opened.error().description);
        } else if (state_ == State::unopened) {
            // The route may report a failure through the handler while it is still opening; that
            // broken state must not be overwritten.
            state_ = State::open;
        }
    }
    return state_ == State::open;
}

bool WaylandEvents::preflightPostEventAccess() { return available(); }
bool WaylandEvents::requestPostEventAccess() { return available(); }

// The state changes before anything is said or released, so a route that fails again during
// releaseAll() returns at the first line and only one message goes out.
void WaylandEvents::failed(const std::string& why) {
    if (state_ == State::broken) return;
    const bool wasOpen = state_ == State::open;
    state_ = State::broken;
    if (say_) say_(route_->name() + ": keys, clicks and scrolls are not posted: " + why);
    // What is still down goes up where the route still takes it; a held modifier would
    // otherwise change every key the user types.
    if (wasOpen) releaseAll();
}

// Modifiers pressed around a key go up after the ordinary keys, so that no key is left down
// without them. The set gives a modifier one release even when two keys share it.
void WaylandEvents::releaseAll() {
    std::set<std::uint16_t> modifiers;
    for (const auto& [key, around] : pressedAround_) modifiers.insert(around.begin(), around.end());
    for (std::uint16_t key : keysDown_) {
        if (!modifiers.contains(key)) route_->key(key, false);
    }
    for (std::uint16_t key : keysDown_) {
        if (modifiers.contains(key)) route_->key(key, false);
    }
    // Modifiers pressed only on a key's behalf are never in keysDown_, so the loops above missed
    // them.
    for (std::uint16_t modifier : modifiers) {
        if (!keysDown_.contains(modifier)) route_->key(modifier, false);
    }
    for (std::uint16_t button : buttonsDown_) route_->button(button, false);
    keysDown_.clear();
    buttonsDown_.clear();
    pressedAround_.clear();
    route_->flush();
}

// For a key whose flags name modifiers A and B, in table order, the route sees A, B and the key go
// down, then the key, B and A go up. A key code without a Linux counterpart is dropped.
void WaylandEvents::postKey(const KeyboardEvent& event) {
    auto code = linuxKeyCode(event.keyCode);
    if (!code) return;
    const auto tag = event.fields.integer(eventField::eventSourceUserData);
    // The note goes out before the press, so the listener knows the key before it can take effect.
    auto press = [this, tag](std::uint16_t pressed) {
        if (noted_) noted_(pressed, tag);
        route_->key(pressed, true);
    };
    if (isLinuxModifierCode(*code)) {
        if (event.keyDown) {
            press(*code);
            keysDown_.insert(*code);
        } else {
            route_->key(*code, false);
            keysDown_.erase(*code);
        }
        return;
    }
    if (event.keyDown) {
        // A repeated press finds the list of the first one, and the search below keeps its
        // modifiers from being pressed twice.
        std::vector<std::uint16_t>& around = pressedAround_[*code];
        for (const auto& held : linuxModifierKeys()) {
            if ((event.flags & held.flag) == 0) continue;
            if (keysDown_.contains(held.code) || keysDown_.contains(held.rightCode)) continue;
            if (std::find(around.begin(), around.end(), held.code) != around.end()) continue;
            press(held.code);
            around.push_back(held.code);
        }
        press(*code);
        keysDown_.insert(*code);
        return;
    }
    route_->key(*code, false);
    keysDown_.erase(*code);
    // What goes up is what was recorded at the press; the flags of the release event play no part.
    if (auto around = pressedAround_.find(*code); around != pressedAround_.end()) {
        for (auto modifier = around->second.rbegin(); modifier != around->second.rend(); ++modifier) {
            route_->key(*modifier, false);
        }
        pressedAround_.erase(around);
    }
}

void WaylandEvents::postMouse(const MouseEvent& event) {
    // The pointer moves first, so that the button acts at the event's location. Without a button
    // change the event is a move only.
    route_->moveTo(event.location);
    const auto change = mouseButtonChange(event);
    if (!change) return;
    const std::uint16_t button = change->button == 3 ? BTN_RIGHT : change->button == 2 ? BTN_MIDDLE : BTN_LEFT;
    route_->button(button, change->down);
    if (change->down)
        buttonsDown_.insert(button);
    else
        buttonsDown_.erase(button);
}

void WaylandEvents::postScroll(const ScrollEvent& event) {
    constexpr std::array<InputRoute::Axis, 2> axes{InputRoute::Axis::vertical, InputRoute::Axis::horizontal};
    for (std::size_t wheel = 0; wheel < std::min(event.wheels.size(), axes.size()); ++wheel) {
        const int steps = scrollSteps(event, wheel, pixelRemainder_[wheel]);
        // The program's positive values scroll up or left; Wayland's scroll down or right.
        if (steps != 0) route_->scroll(axes[wheel], -steps);
    }
}

// The requested source makes no difference. Modifiers posted themselves count from either side of
// the keyboard; those pressed around a key count until that key goes up.
std::uint64_t WaylandEvents::flagsState(EventSourceState) {
    std::uint64_t flags = 0;
    for (const auto& modifier : linuxModifierKeys()) {
        if (keysDown_.contains(modifier.code) || keysDown_.contains(modifier.rightCode)) flags |= modifier.flag;
    }
    for (const auto& [key, around] : pressedAround_) {
        for (const auto& modifier : linuxModifierKeys()) {
            if (std::find(around.begin(), around.end(), modifier.code) != around.end()) flags |= modifier.flag;
        }
    }
    return flags;
}

} // namespace platform::host

} // namespace corvane
