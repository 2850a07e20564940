#pragma once

#include "platform/InputMonitoring.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// Input monitoring on the simulated desktop: the user's typing (typeKey()) and the program's
// own posted key downs reach every enabled key-down tap on the main queue; the system can
// disable the taps (disableTaps()); secure keyboard entry is a switch; a pressure event
// (press()) reaches the global pressure monitors while another application is frontmost and
// the local ones while this program is; so does a mouse event (mouse()) reach the global mouse
// monitors. Listen access, tap creation and monitor creation can be refused.
class SimulatedInputMonitoring final : public InputMonitoring {
public:
    explicit SimulatedInputMonitoring(SimulatedDesktop& desktop);
    ~SimulatedInputMonitoring() override;
    SimulatedInputMonitoring(const SimulatedInputMonitoring&) = delete;
    SimulatedInputMonitoring& operator=(const SimulatedInputMonitoring&) = delete;

    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override;
    std::unique_ptr<EventTap> createKeyDownListenTap(KeyDownCallback callback) override;
    bool isSecureEventInputEnabled() override;
    std::optional<Subscription> addGlobalPressureMonitor(PressureHandler handler) override;
    std::optional<Subscription> addLocalPressureMonitor(PressureHandler handler) override;
    std::optional<Subscription> addGlobalMouseMonitor(MouseHandler handler) override;

    // Permissions and failures. Without listen access no tap can be made.
    void setListenEventAccess(bool granted) { listenAccess_ = granted; }
    int listenAccessRequestCount() const { return listenAccessRequests_; }
    void failTapCreation(bool fail) { failTaps_ = fail; }
    void failPressureMonitors(bool fail) { failMonitors_ = fail; }
    void failMouseMonitors(bool fail) { failMouseMonitors_ = fail; }

    // The user presses a key on the keyboard (no posting process, no tag).
    void typeKey(std::uint16_t keyCode, std::uint64_t flags = 0);
    // A key-down event as the taps see it, fields included.
    void deliverKeyDown(const KeyboardEvent& event);
    // The system disables every enabled tap and tells its callback so.
    void disableTaps(TapEventType reason);
    std::size_t tapCount() const;
    std::size_t enabledTapCount() const;

    void setSecureEventInput(bool enabled) { secureInput_ = enabled; }

    // A pressure event of the stage from the trackpad.
    void press(std::int64_t stage);
    std::size_t globalPressureMonitorCount() const;
    std::size_t localPressureMonitorCount() const;

    // A mouse event as the system delivers it: the global mouse monitors hear it on the main
    // queue unless this program is frontmost (see SimulatedDesktop::mouse() for the user's own
    // presses and drags).
    void mouse(const MonitoredMouseEvent& event);
    std::size_t mouseMonitorCount() const { return mouseMonitors_->size(); }

private:
    struct TapState;
    class Tap;
    struct Monitor {
        bool global;
        PressureHandler handler;
    };
    using MonitorTable = std::map<std::uint64_t, Monitor>;
    using MouseMonitorTable = std::map<std::uint64_t, MouseHandler>;

    std::vector<std::shared_ptr<TapState>> liveTaps() const;
    void notify(const std::shared_ptr<TapState>& tap, TapEventType type, const KeyboardEvent& event);
    std::optional<Subscription> addPressureMonitor(bool global, PressureHandler handler);

    SimulatedDesktop& desktop_;
    bool listenAccess_ = true;
    int listenAccessRequests_ = 0;
    bool failTaps_ = false;
    bool failMonitors_ = false;
    bool failMouseMonitors_ = false;
    bool secureInput_ = false;
    std::vector<std::weak_ptr<TapState>> taps_;
    std::uint64_t nextMonitor_ = 1;
    std::shared_ptr<MonitorTable> monitors_;
    std::shared_ptr<MouseMonitorTable> mouseMonitors_;
};

} // namespace platform::sim

} // namespace corvane
