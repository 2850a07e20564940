/*
 * Builds synthetic keyboard events and posts them to the system or to a single process. Every
 * event goes through post(); the other methods differ in source, target, timing and whether they
 * press the modifier keys themselves. Only postSystemState() does that; the rest just set the
 * modifier flags on the key's own events.
 */
#include "Quillmont/actions/KeyPoster.h"

#include "Quillmont/input/KeyboardEventTag.h"
#include "platform/EventServices.h"
#include "platform/Scheduler.h"

#include <array>
#include <tuple>

namespace corvane {

namespace {

using platform::EventSourceState;
using platform::EventTarget;

// The modifiers pressed for a system-state shortcut go down in the table's order; fn is not
// pressed (its key never reaches the system as a key press).
bool pressedForShortcut(const keycombo::Modifier& modifier) { return modifier.key != keycombo::ModifierKey::fn; }

} // namespace

KeyPoster::KeyPoster(platform::EventServices& events, platform::Scheduler& scheduler)
    : events_(events), scheduler_(scheduler) {}

// Only arrow keys get the extra bits; the flags of other keys come back unchanged.
std::uint64_t KeyPoster::flagsWithArrowBits(const KeyCombo& combo) {
    return KeyCombo::isArrowKey(combo.keyCode) ? combo.flags | arrowBits : combo.flags;
}

void KeyPoster::post(std::optional<EventSourceState> source, const Key& key, EventTarget target) {
    auto event = events_.createKeyboardEvent(source, key.keyCode, key.down);
    if (!event) return;
    // Replaces whatever flags the new event came with, so that it carries exactly those asked for.
    event->flags = key.flags;
    if (key.autorepeat) event->fields.setInteger(platform::eventField::keyboardEventAutorepeat, 1);
    if (key.tagged) event->fields.setInteger(platform::eventField::eventSourceUserData, corvaneKeyboardEventTag);
    events_.post(*event, target);
}

void KeyPoster::postPress(std::optional<EventSourceState> source, const KeyCombo& combo, EventTarget target,
                          bool tagged) {
    post(source, {.keyCode = combo.keyCode, .down = true, .flags = combo.flags, .tagged = tagged}, target);
    post(source, {.keyCode = combo.keyCode, .down = false, .flags = combo.flags, .tagged = tagged}, target);
}

void KeyPoster::postSystemState(const KeyCombo& combo) {
    constexpr auto source = EventSourceState::hidSystemState;
    const auto tap = EventTarget::hidEventTap();
    std::uint64_t flags = flagsWithArrowBits(combo);
    // Read before the first event is posted, so that it shows the modifiers held beforehand and
    // not the ones pressed below.
    std::uint64_t held = events_.flagsState(source);

    // Modifiers already held stay as they are: pressing them again would release them after.
    std::array<const keycombo::Modifier*, std::tuple_size_v<keycombo::ModifierTable>> missing{};
    std::size_t missingCount = 0;
    for (const auto& modifier : keycombo::modifierKeys()) {
        // For cmd+shift and a key while shift is held, only cmd is missing: cmd goes down, the key
        // goes down and up, and cmd comes up again with shift still in the flags.
        if (pressedForShortcut(modifier) && (flags & modifier.flag) != 0 && (held & modifier.flag) == 0) {
            missing[missingCount++] = &modifier;
        }
    }
    for (std::size_t i = 0; i < missingCount; ++i) {
        // Added before posting, so each press carries the state that it brings about; the releases
        // below likewise take the flag away first.
        held |= missing[i]->flag;
        post(source, {.keyCode = missing[i]->keyCode, .down = true, .flags = held}, tap);
    }
    post(source, {.keyCode = combo.keyCode, .down = true, .flags = flags}, tap);
    post(source, {.keyCode = combo.keyCode, .down = false, .flags = flags}, tap);
    // Releases in the reverse order of pressing. The test comes before the decrement, so the
    // unsigned index runs from missingCount - 1 to 0, and the loop is skipped when nothing was
    // missing.
    for (std::size_t i = missingCount; i-- > 0;) {
        held &= ~missing[i]->flag;
        post(source, {.keyCode = missing[i]->keyCode, .down = false, .flags = held}, tap);
    }
}

void KeyPoster::postToApplication(const KeyCombo& combo, std::int32_t processIdentifier) {
    constexpr auto source = EventSourceState::hidSystemState;
    const auto target = EventTarget::process(processIdentifier);
    post(source, {.keyCode = combo.keyCode, .down = true, .flags = combo.flags}, target);
    // The key comes up only after a delay. The combination and the target are captured by value
    // because the caller's combo may be gone by then.
    scheduler_.after(applicationKeyUpDelay, lifetime_.guard([combo, target](KeyPoster& poster) {
        poster.post(EventSourceState::hidSystemState, {.keyCode = combo.keyCode, .down = false, .flags = combo.flags},
                    target);
    }));
}

// Posts with no event source and without pressing modifier keys or adding the arrow bits.
void KeyPoster::postPlain(const KeyCombo& combo) { postPress(std::nullopt, combo, EventTarget::hidEventTap()); }

void KeyPoster::dismissSearchPanel(std::int32_t processIdentifier) {
    const KeyCombo bare{KeyCombo::escapeKey, 0};
    // Two full presses of Escape, four events in a row without a delay, sent to the panel's
    // process alone and with no modifier flags.
    for (int press = 0; press < 2; ++press) {
        postPress(std::nullopt, bare, EventTarget::process(processIdentifier));
    }
}

} // namespace corvane
