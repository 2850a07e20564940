#pragma once

namespace corvane {

namespace platform {

// The system's alert sound. Main thread.
class Sound {
public:
    virtual ~Sound() = default;

    // Plays the system beep, which tells the user that an operation found nothing to act on.
    virtual void beep() = 0;
};

} // namespace platform

} // namespace corvane
