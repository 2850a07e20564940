#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

namespace platform {

// The identity a hot key is registered with and reported by: a four-character signature of
// the registering program and its own number.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// System-wide keyboard shortcuts: a registered key combination reaches the program's handler
// whichever application is in front, and no longer reaches that application. Main thread.
class HotKeyService {
public:
    // Status codes (the system's values).
    static constexpr std::int32_t noErr = 0;
    static constexpr std::int32_t eventNotHandledErr = -9874;
    static constexpr std::int32_t eventHotKeyExistsErr = -9878;
    static constexpr std::int32_t eventHotKeyInvalidErr = -9879;
    static constexpr std::int32_t paramErr = -50;

    // Modifier bits of a registration.
    static constexpr std::uint32_t cmdKey = 0x0100;
    static constexpr std::uint32_t shiftKey = 0x0200;
    static constexpr std::uint32_t optionKey = 0x0800;
    static constexpr std::uint32_t controlKey = 0x1000;

    // Told of each press of a registered hot key, on the main thread's event loop. Answers noErr
    // when it handled the press, eventNotHandledErr to let other handlers see it.
    using Handler = std::function<std::int32_t(const HotKeyID& hotKey)>;
    using HandlerRef = std::uint64_t;
    using HotKeyRef = std::uint64_t;

    struct Registration {
        std::int32_t status = noErr;
        // Present exactly when the hot key was registered.
        std::optional<HotKeyRef> ref;
    };

    virtual ~HotKeyService() = default;

    // Installs a handler of hot-key presses for the application; none when it cannot be
    // installed.
    virtual std::optional<HandlerRef> installHandler(Handler handler) = 0;
    virtual void removeHandler(HandlerRef handler) = 0;

    // Registers a key (virtual key code) with exactly these modifiers.
    virtual Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) = 0;
    virtual std::int32_t unregisterHotKey(HotKeyRef hotKey) = 0;
};

} // namespace platform

} // namespace corvane
