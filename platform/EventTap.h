#pragma once

namespace corvane {

namespace platform {

// An installed event tap with its source on the main run loop. Destroying it invalidates the
// tap and removes its source: its callback is not called again.
class EventTap {
public:
    virtual ~EventTap() = default;

    // The system disables a tap whose callback was too slow, or on user input, and tells the
    // callback so; the tap stays disabled until it is enabled again.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

} // namespace platform

} // namespace corvane
