#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/PixelImage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// One window that screen capture can see.
struct CapturableWindow {
    std::uint32_t windowNumber = 0;
    // The process of the application that owns it; none when it has no owning application.
    std::optional<std::int32_t> ownerPID;
    std::optional<std::string> title;
    // In points.
    Rect frame;

    friend bool operator==(const CapturableWindow&, const CapturableWindow&) = default;
};

// Single screenshots of single windows, independent of the desktop around them (the Dock's window
// previews). Needs the user's Screen Recording permission (ScreenRecordingAccess) and a system that
// offers the service.
// The calls are made on the main thread; completions come on a thread of the system's choosing
// (never the main thread).
class WindowScreenshots {
public:
    using WindowsCompletion = std::function<void(std::optional<std::vector<CapturableWindow>> windows)>;
    using ImageCompletion = std::function<void(std::optional<PixelImage> image)>;

    virtual ~WindowScreenshots() = default;

    // The windows that can be captured, on screen or not, without desktop windows; none when the
    // system could not list them.
    virtual void capturableWindows(WindowsCompletion completion) = 0;
    // One screenshot of the window alone at the pixel size, without the cursor, its shadow or
    // the clipping by other windows; none when it failed.
    virtual void screenshot(std::uint32_t windowNumber, int pixelWidth, int pixelHeight,
                            ImageCompletion completion) = 0;
};

} // namespace platform

} // namespace corvane
