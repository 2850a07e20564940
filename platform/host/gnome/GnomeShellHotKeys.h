#pragma once

#include "platform/HotKeyService.h"
#include "platform/Subscription.h"
#include "platform/host/gnome/GnomeShellBus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace corvane {

namespace platform::host {

// Global hot keys on GNOME, grabbed by Corvane's GNOME Shell extension as GNOME accelerators
// ("<Control><Alt>Left"). The shell answers a grab in its own time, and registering never waits
// for it: a key the shell has already refused (GNOME binds it itself) answers eventHotKeyExistsErr
// at once; another answers noErr, and should the shell then refuse it, the registration is dropped
// and the refusal observers are told, so that the program can register again and hear
// eventHotKeyExistsErr. When the shell starts again, every registered key is grabbed again. A
// press is believed only from the shell's own connection, for a key this registered. Main thread.
class GnomeShellHotKeys final : public HotKeyService {
public:
    // At most this many keys are registered at once.
    static constexpr std::size_t maximumRegistrations = 256;

    explicit GnomeShellHotKeys(std::shared_ptr<GnomeShellBus> bus);
    ~GnomeShellHotKeys() override;
    GnomeShellHotKeys(const GnomeShellHotKeys&) = delete;
    GnomeShellHotKeys& operator=(const GnomeShellHotKeys&) = delete;

    std::optional<HandlerRef> installHandler(Handler handler) override;
    void removeHandler(HandlerRef handler) override;
    Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) override;
    std::int32_t unregisterHotKey(HotKeyRef hotKey) override;

    // Told of each hot key the shell refused after it was registered, with its accelerator.
    using Refused = std::function<void(HotKeyID hotKey, const std::string& accelerator)>;
    Subscription observeRefusals(Refused refused);
    // The key as a GNOME accelerator ("<Control><Alt>Left"); none for a key without a symbol.
    static std::optional<std::string> accelerator(std::uint16_t keyCode, std::uint32_t modifiers);

private:
    struct Grab {
        HotKeyID hotKey;
        std::string accelerator;
        // The shell's number for the grab; 0 until it answered.
        std::uint32_t action = 0;
    };
    struct Refusals;

    void grab(HotKeyRef ref);
    void ownerChanged();
    void grabAgain();
    void ungrab(std::uint32_t action);
    void pressed(std::uint32_t action);

    std::shared_ptr<GnomeShellBus> bus_;
    Subscription signals_;
    Subscription owner_;
    std::map<HandlerRef, Handler> handlers_;
    HandlerRef nextHandler_ = 1;
    std::map<HotKeyRef, Grab> grabs_;
    HotKeyRef nextRef_ = 1;
    std::map<std::uint32_t, HotKeyRef> actions_;
    // The accelerators this shell refused.
    std::set<std::string> refused_;
    // Counts the shells seen: an answer from an earlier one is stale.
    std::uint64_t shellGeneration_ = 0;
    std::shared_ptr<Refusals> refusals_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::host

} // namespace corvane
