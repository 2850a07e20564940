#pragma once

#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Lifetime.h"
#include "platform/MultitouchDevice.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

class KeyPoster;
class SettingsModel;
struct Action;

namespace platform {
class Accessibility;
class Workspace;
struct RunningApplication;
struct Services;
}

// The one shortcut loop: a key combination repeated at a fixed interval for the application that
// was frontmost when its gesture fired, or, while the fingers that fired it stay on the
// trackpad, held down with autorepeat key downs. Every event goes out on a source with the
// hardware's state, tagged, with the arrow bits. Main thread.
class ShortcutLoop {
public:
    // The running loop.
    struct State {
        std::string gesture;                              // the gesture that started it
        std::int32_t pid = 0;                             // the target application's process
        std::optional<platform::MultitouchDevice> device; // whose lift ends a held loop
        platform::Timer timer;
        std::optional<KeyCombo> heldKey; // held down while touching
    };

    // Intervals in milliseconds: without one, and the range one is clamped to.
    static constexpr std::int64_t defaultInterval = 100;
    static constexpr std::int64_t minimumInterval = 50;
    static constexpr std::int64_t maximumInterval = 1000;

    ShortcutLoop(SettingsModel& store, const platform::Services& services, KeyPoster& keys);
    ~ShortcutLoop();
    ShortcutLoop(const ShortcutLoop&) = delete;
    ShortcutLoop& operator=(const ShortcutLoop&) = delete;

    // Starts the record's loop for the application, or stops the loop when it is this gesture's.
    // `keys` is the record's key text as parseKeyCombo reads it.
    void start(const Action& action, const std::optional<KeyCombo>& keys, const std::string& gesture,
               const std::optional<platform::RunningApplication>& app,
               std::optional<platform::MultitouchDevice> touchingDevice);
    // Ends the running loop (releasing a held key); nothing when none runs.
    void stop();
    const std::optional<State>& state() const { return state_; }

    // The timer's interval in seconds for a record's repeatMilliseconds.
    static double interval(std::optional<std::int64_t> repeatMilliseconds);

private:
    void tick(std::int32_t pid, const KeyCombo& combo, bool holding);
    void sendPress(const KeyCombo& combo, std::int32_t pid);
    void postKey(const KeyCombo& combo, bool down, bool autorepeat, std::optional<std::int32_t> toProcess);
    bool isFrontmost(std::int32_t pid);

    SettingsModel& store_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Scheduler& scheduler_;
    KeyPoster& keys_;
    std::optional<State> state_;
    Lifetime<ShortcutLoop> lifetime_{*this};
};

} // namespace corvane
