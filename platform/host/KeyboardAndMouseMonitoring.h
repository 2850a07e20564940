#pragma once

#include "platform/InputMonitoring.h"

namespace corvane {

namespace platform::host {

// The keys from one watcher and the mouse from another: on a Wayland session the keyboards are
// read from the kernel, while the X server (XWayland) still tells about drags of its own
// windows. Main thread.
class KeyboardAndMouseMonitoring final : public InputMonitoring {
public:
    // `mouse` may be null: no mouse monitors then.
    KeyboardAndMouseMonitoring(InputMonitoring& keys, InputMonitoring* mouse) : keys_(keys), mouse_(mouse) {}

    bool preflightListenEventAccess() override { return keys_.preflightListenEventAccess(); }
    bool requestListenEventAccess() override { return keys_.requestListenEventAccess(); }
    std::unique_ptr<EventTap> createKeyDownListenTap(KeyDownCallback callback) override {
        return keys_.createKeyDownListenTap(std::move(callback));
    }
    bool isSecureEventInputEnabled() override { return keys_.isSecureEventInputEnabled(); }
    std::optional<Subscription> addGlobalPressureMonitor(PressureHandler handler) override {
        return keys_.addGlobalPressureMonitor(std::move(handler));
    }
    std::optional<Subscription> addLocalPressureMonitor(PressureHandler handler) override {
        return keys_.addLocalPressureMonitor(std::move(handler));
    }
    std::optional<Subscription> addGlobalMouseMonitor(MouseHandler handler) override {
        return mouse_ ? mouse_->addGlobalMouseMonitor(std::move(handler)) : std::nullopt;
    }

private:
    InputMonitoring& keys_;
    InputMonitoring* mouse_;
};

} // namespace platform::host

} // namespace corvane
