#pragma once

#include "platform/ScreenRecordingAccess.h"

namespace corvane {

namespace platform::host {

// This machine lets the program picture no other program's windows: the permission is never
// granted, and asking changes nothing.
class UnavailableScreenRecordingAccess final : public ScreenRecordingAccess {
public:
    bool preflightAccess() override { return false; }
    bool requestAccess() override { return false; }
};

} // namespace platform::host

} // namespace corvane
