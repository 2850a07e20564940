#pragma once

#include "platform/WindowScreenshots.h"
#include "platform/host/x11/X11WindowCaptureSource.h"

namespace corvane {

namespace platform::host {

// Single screenshots of other programs' windows on X11, read through Composite (see
// X11WindowCaptureSource): covered windows give their own pixels. Without Composite
// (X11ScreenRecordingAccess then answers no) every answer is none. A window that is not mapped (minimised, on another
// desktop) has no picture and answers none. Calls on the main thread; the pixels are read there, and the completion is
// then called on a thread of its own, as the port promises.
class X11WindowScreenshots final : public WindowScreenshots {
public:
    explicit X11WindowScreenshots(X11WindowCaptureSource& source) : source_(source) {}

    void capturableWindows(WindowsCompletion completion) override;
    void screenshot(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, ImageCompletion completion) override;

private:
    X11WindowCaptureSource& source_;
};

} // namespace platform::host

} // namespace corvane
