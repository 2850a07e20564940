#pragma once

#include "platform/WindowScreenshots.h"

namespace corvane {

namespace platform::host {

// This machine offers no screenshots of other programs' windows: the window list cannot be read
// and every screenshot fails. The Dock's previews then show their placeholders.
class UnavailableWindowScreenshots final : public WindowScreenshots {
public:
    void capturableWindows(WindowsCompletion completion) override { completion(std::nullopt); }
    void screenshot(std::uint32_t, int, int, ImageCompletion completion) override { completion(std::nullopt); }
};

} // namespace platform::host

} // namespace corvane
