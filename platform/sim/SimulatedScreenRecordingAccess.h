#pragma once

#include "platform/ScreenRecordingAccess.h"

namespace corvane {

namespace platform::sim {

// The simulated desktop's Screen Recording permission, one for its screenshots and its live
// capture, granted until a test denies it. Tests also say whether the system's prompt grants it,
// and read how often the program asked.
class SimulatedScreenRecordingAccess final : public ScreenRecordingAccess {
public:
    bool preflightAccess() override { return granted_; }
    bool requestAccess() override;

    void setGranted(bool granted) { granted_ = granted; }
    // Whether the system's prompt grants access when asked (it does not unless told).
    void setRequestGrants(bool grants) { requestGrants_ = grants; }
    int requestCount() const { return requests_; }

private:
    bool granted_ = true;
    bool requestGrants_ = false;
    int requests_ = 0;
};

} // namespace platform::sim

} // namespace corvane
