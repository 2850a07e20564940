#pragma once

namespace corvane {

namespace platform {

// The user's Screen Recording permission: one permission behind every picture of other
// programs' windows, the single screenshots (WindowScreenshots) and the live streams
// (WindowCapture) alike. Main thread.
class ScreenRecordingAccess {
public:
    virtual ~ScreenRecordingAccess() = default;

    // Whether this program may record the screen; never shows a prompt.
    virtual bool preflightAccess() = 0;
    // The same answer; when not allowed, also asks the system to show its prompt.
    virtual bool requestAccess() = 0;
};

} // namespace platform

} // namespace corvane
