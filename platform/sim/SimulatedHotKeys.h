#pragma once

#include "platform/HotKeyService.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

namespace platform::sim {

// System-wide hot keys on the simulated desktop. A registration the system refuses (the
// combination is taken by another application, say) is set up per combination; a combination
// can be registered only once. A key press (press()) that matches a registered hot key goes to
// the installed handlers, latest first, until one handles it, and is consumed.
class SimulatedHotKeys final : public HotKeyService {
public:
    struct Registered {
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        HotKeyID hotKey;

        friend bool operator==(const Registered&, const Registered&) = default;
    };

    std::optional<HandlerRef> installHandler(Handler handler) override;
    void removeHandler(HandlerRef handler) override;
    Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) override;
    std::int32_t unregisterHotKey(HotKeyRef hotKey) override;

    // Failures: installing a handler fails; registering this combination answers `status`.
    void failHandlerInstallation(bool fail) { failHandlers_ = fail; }
    void refuse(std::uint16_t keyCode, std::uint32_t modifiers, std::int32_t status = eventHotKeyExistsErr);

    // The user presses the key with these modifiers (hot-key modifier bits). True when a
    // registered hot key took the press.
    bool press(std::uint16_t keyCode, std::uint32_t modifiers);

    // The registered hot keys, in registration order.
    std::vector<Registered> registered() const;
    std::size_t handlerCount() const { return handlers_.size(); }

private:
    bool failHandlers_ = false;
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::int32_t> refusals_;
    std::uint64_t next_ = 1;
    std::map<HandlerRef, Handler> handlers_;
    std::map<HotKeyRef, Registered> hotKeys_;
};

} // namespace platform::sim

} // namespace corvane
