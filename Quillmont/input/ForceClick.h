#pragma once

#include "ZadizezIved/GestureNameSet.h"
#include "platform/InputMonitoring.h"
#include "platform/Subscription.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace corvane {

class GesturePipeline;
class Multitouch;
class GestureActions;
class SettingsModel;
class WindowPlacementPreview;

namespace platform {
class Scheduler;
class Workspace;
}

// Force click: a firm press on a Force Touch trackpad arrives as pressure events, not in the
// contact frames. Two event monitors (one while another application is active, one while this
// one is) pass every pressure event to handlePressure(), which finds the one trackpad being
// touched, updates its recognizer's pressure stage, records the pressure for the trackpad
// overlay and, on a deep press, performs the one-finger force touch of the region under the
// finger when it is assigned. Main thread, beside the frame callback and under the same lock.
class ForceClick : public std::enable_shared_from_this<ForceClick> {
public:
    // Pressure stages: no press, a normal click, a deep (force) click.
    static constexpr std::int64_t deepPress = 2;

    // The monitors hold the object weakly, so it lives in a shared pointer.
    static std::shared_ptr<ForceClick> create(SettingsModel& store, GestureActions& actions, GesturePipeline& pipeline,
                                              Multitouch& multitouch, platform::InputMonitoring& inputMonitoring,
                                              platform::Workspace& workspace, platform::Scheduler& scheduler,
                                              WindowPlacementPreview& preview);
    ForceClick(const ForceClick&) = delete;
    ForceClick& operator=(const ForceClick&) = delete;

    // Installs the two pressure monitors; once only (a monitor the system refuses is not
    // retried).
    void startPressureMonitors();
    // Removes the monitors (the application is terminating).
    void removePressureMonitors();
    std::size_t pressureMonitorCount() const { return pressureMonitors_.size(); }

    // One pressure event. Nothing happens while gestures are paused, while the devices restart,
    // or unless exactly one trackpad that counts is touched.
    void handlePressure(const platform::PressureEvent& event);

    // The one-finger force touches that have an action for the frontmost application's profile.
    GestureNameSet assignedForceTouches();

private:
    ForceClick(SettingsModel& store, GestureActions& actions, GesturePipeline& pipeline, Multitouch& multitouch,
               platform::InputMonitoring& inputMonitoring, platform::Workspace& workspace,
               platform::Scheduler& scheduler, WindowPlacementPreview& preview);

    SettingsModel& store_;
    GestureActions& actions_;
    GesturePipeline& pipeline_;
    Multitouch& multitouch_;
    platform::InputMonitoring& inputMonitoring_;
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    WindowPlacementPreview& preview_;
    std::vector<platform::Subscription> pressureMonitors_;
};

} // namespace corvane
