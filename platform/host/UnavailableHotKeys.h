#pragma once

#include "platform/HotKeyService.h"

namespace corvane {

namespace platform::host {

// This machine offers the program no system-wide hot keys: no handler can be installed and
// nothing can be registered, so the program lists its hot keys as unavailable.
class UnavailableHotKeys final : public HotKeyService {
public:
    std::optional<HandlerRef> installHandler(Handler) override { return std::nullopt; }
    void removeHandler(HandlerRef) override {}
    Registration registerHotKey(std::uint16_t, std::uint32_t, HotKeyID) override { return {paramErr, std::nullopt}; }
    std::int32_t unregisterHotKey(HotKeyRef) override { return eventHotKeyInvalidErr; }
};

} // namespace platform::host

} // namespace corvane
