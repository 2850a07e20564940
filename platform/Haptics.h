#pragma once

namespace corvane {

namespace platform {

// The trackpad's haptic feedback (the system's default haptic performer). Main thread.
class Haptics {
public:
    virtual ~Haptics() = default;

    // Plays one generic feedback pulse now. Nothing happens on hardware without haptics.
    virtual void performGenericPulse() = 0;
};

} // namespace platform

} // namespace corvane
