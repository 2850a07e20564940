#pragma once

#include "platform/ScreenRecordingAccess.h"
#include "platform/host/x11/X11WindowCaptureSource.h"

namespace corvane {

namespace platform::host {

// The Screen Recording permission on X11: there is none to ask for, and windows can be pictured
// exactly when the server offers Composite (see X11WindowCaptureSource), so that is the answer,
// and asking shows nothing.
class X11ScreenRecordingAccess final : public ScreenRecordingAccess {
public:
    explicit X11ScreenRecordingAccess(const X11WindowCaptureSource& source) : source_(source) {}

    bool preflightAccess() override { return source_.available(); }
    bool requestAccess() override { return source_.available(); }

private:
    const X11WindowCaptureSource& source_;
};

} // namespace platform::host

} // namespace corvane
