/*
 * Keeps handlers and hot keys in two maps whose keys come from one growing counter, next_. Map
 * order is therefore the order of creation, which press() uses to ask the newest handler first and
 * registered() to list the oldest hot key first. A press is matched against the hot keys before
 * any handler is called.
 */
#include "platform/sim/SimulatedHotKeys.h"

namespace corvane {

namespace platform::sim {

std::optional<HotKeyService::HandlerRef> SimulatedHotKeys::installHandler(Handler handler) {
    if (failHandlers_ || !handler) {
        return std::nullopt;
    }
    HandlerRef ref = next_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void SimulatedHotKeys::removeHandler(HandlerRef handler) { handlers_.erase(handler); }

HotKeyService::Registration SimulatedHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                             HotKeyID hotKey) {
    // A refusal is looked up before the duplicate check, so its status wins even when the
    // combination is already registered.
    if (auto refused = refusals_.find({keyCode, modifiers}); refused != refusals_.end()) {
        return {refused->second, std::nullopt};
    }
    for (const auto& [ref, existing] : hotKeys_) {
        if (existing.keyCode == keyCode && existing.modifiers == modifiers) {
            return {eventHotKeyExistsErr, std::nullopt};
        }
    }
    HotKeyRef ref = next_++;
    hotKeys_.emplace(ref, Registered{keyCode, modifiers, hotKey});
    return {noErr, ref};
}

std::int32_t SimulatedHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    return hotKeys_.erase(hotKey) > 0 ? noErr : eventHotKeyInvalidErr;
}

// Setting a combination again replaces its status. A hot key already registered for it stays and
// still answers press().
void SimulatedHotKeys::refuse(std::uint16_t keyCode, std::uint32_t modifiers, std::int32_t status) {
    refusals_[{keyCode, modifiers}] = status;
}

bool SimulatedHotKeys::press(std::uint16_t keyCode, std::uint32_t modifiers) {
    std::optional<HotKeyID> pressed;
    for (const auto& [ref, hotKey] : hotKeys_) {
        if (hotKey.keyCode == keyCode && hotKey.modifiers == modifiers) {
            pressed = hotKey.hotKey;
        }
    }
    if (!pressed) {
        return false;
    }
    // A handler may remove handlers while it is told; ask each one that is still installed.
    std::vector<HandlerRef> order;
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        order.push_back(it->first);
    }
    for (HandlerRef ref : order) {
        auto found = handlers_.find(ref);
        if (found == handlers_.end()) {
            continue;
        }
        // The call goes through a copy, because a handler that removes itself would otherwise
        // destroy the function while it runs.
        Handler handler = found->second;
        if (handler(*pressed) != eventNotHandledErr) {
            break;
        }
    }
    // The match alone consumes the press, even when no handler is installed or each one answers
    // eventNotHandledErr.
    return true;
}

std::vector<SimulatedHotKeys::Registered> SimulatedHotKeys::registered() const {
    std::vector<Registered> list;
    for (const auto& [ref, hotKey] : hotKeys_) {
        list.push_back(hotKey);
    }
    return list;
}

} // namespace platform::sim

} // namespace corvane
