#pragma once

#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/InputEvent.h"

#include <cstdint>
#include <optional>

namespace corvane {

namespace platform {
class EventServices;
class Scheduler;
}

// Posts key combinations as synthetic keyboard events. Every event made here carries the
// program's keyboard tag in event field 42 unless asked otherwise, so that the program's own
// typing monitor ignores it. An event the system cannot make is skipped; the rest of a sequence
// still goes out. Main thread.
class KeyPoster {
public:
    // Arrow keys (left, right, down, up) travel with the numeric-pad and secondary-function bits.
    static constexpr std::uint64_t arrowBits = KeyCombo::maskNumericPad | KeyCombo::maskSecondaryFn;
    // How long a key posted to an application stays down.
    static constexpr Seconds applicationKeyUpDelay = 0.025;

    KeyPoster(platform::EventServices& events, platform::Scheduler& scheduler);
    KeyPoster(const KeyPoster&) = delete;
    KeyPoster& operator=(const KeyPoster&) = delete;

    // The combination's flags, plus the arrow bits for an arrow key.
    static std::uint64_t flagsWithArrowBits(const KeyCombo& combo);

    // As if typed on the keyboard: on a source with the hardware's state, with the arrow bits,
    // pressing first the modifiers the user does not already hold and releasing them after, all
    // to the HID event tap. For shortcuts that the system itself answers.
    void postSystemState(const KeyCombo& combo);
    // Straight to one application: key down now and key up 25 ms later, both to its process.
    // The key up goes out only while this poster lives.
    void postToApplication(const KeyCombo& combo, std::int32_t processIdentifier);
    // Key down and key up without a source, to the HID event tap.
    void postPlain(const KeyCombo& combo);
    // Escape twice, without a source or flags, straight to the system's search panel: the first
    // clears its text, the second closes it.
    void dismissSearchPanel(std::int32_t processIdentifier);

    // One keyboard event with exactly these flags. `autorepeat` marks a repeated key down
    // (event field 8); `tagged` false leaves field 42 alone.
    struct Key {
        std::uint16_t keyCode = 0;
        bool down = true;
        std::uint64_t flags = 0;
        bool autorepeat = false;
        bool tagged = true;
    };
    void post(std::optional<platform::EventSourceState> source, const Key& key, platform::EventTarget target);
    // Key down then key up of the combination with its flags as they are.
    void postPress(std::optional<platform::EventSourceState> source, const KeyCombo& combo,
                   platform::EventTarget target, bool tagged = true);

private:
    platform::EventServices& events_;
    platform::Scheduler& scheduler_;
    Lifetime<KeyPoster> lifetime_{*this};
};

} // namespace corvane
