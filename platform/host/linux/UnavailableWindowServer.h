#pragma once

#include "platform/WindowServer.h"

namespace corvane {

namespace platform::host {

// A window server whose window list cannot be read (until the host reads other applications'
// windows from X): whoever asks gets no list, which the program takes as "unknown", so that the
// frontmost application's profile applies instead of being taken for the desktop.
class UnavailableWindowServer final : public WindowServer {
public:
    std::optional<std::vector<WindowInfo>> onScreenWindows() override { return std::nullopt; }
    std::optional<WindowInfo> windowInfo(std::uint32_t) override { return std::nullopt; }
    std::optional<std::vector<WindowInfo>> allWindows() override { return std::nullopt; }
};

} // namespace platform::host

} // namespace corvane
