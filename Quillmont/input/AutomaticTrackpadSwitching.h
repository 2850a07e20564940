#pragma once

#include "ZadizezIved/Units.h"
#include "platform/AXElement.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace corvane {

namespace platform {
class Accessibility;
class IORegistry;
class Preferences;
class Workspace;
struct Services;
}

// The system's pointer setting that ignores the built-in trackpad while another pointing device
// is attached ("USBMouseStopsTrackpad"), and the Bluetooth trackpads that make it matter.
//
// The program never writes the preference: it switches the setting by opening the Pointer
// Control settings and pressing the setting's switch through the Accessibility interface, so the
// system applies the change the way it does for the user. Main thread.
class AutomaticTrackpadSwitching : public std::enable_shared_from_this<AutomaticTrackpadSwitching> {
public:
    static constexpr std::string_view preferences = "com.apple.AppleMultitouchTrackpad";
    static constexpr std::string_view key = "USBMouseStopsTrackpad";

    static constexpr std::string_view pointerControlSettings =
        "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl";
    static constexpr std::string_view systemSettingsBundleID = "com.apple.systempreferences";
    static constexpr std::string_view toggleIdentifier = "AX_IGNORE_TRACKPAD";
    static constexpr std::string_view multitouchDeviceClass = "AppleMultitouchDevice";

    // Pressing the switch: up to `pressAttempts` tries `pressRetryDelay` apart while System
    // Settings opens, then up to `verificationPolls` further reads `verificationDelay` apart
    // for the preference to follow.
    static constexpr int pressAttempts = 20;
    static constexpr Seconds pressRetryDelay = 0.15;
    static constexpr int verificationPolls = 10;
    static constexpr Seconds verificationDelay = 0.1;
    // How deep below a window the switch is looked for.
    static constexpr int toggleSearchDepth = 12;

    using Completion = std::function<void(bool settingMatches)>;

    // Callbacks hold the object weakly, so it lives in a shared pointer.
    static std::shared_ptr<AutomaticTrackpadSwitching> create(platform::Preferences& preferencePort,
                                                              platform::Workspace& workspace,
                                                              platform::Accessibility& accessibility,
                                                              platform::IORegistry& registry,
                                                              platform::Scheduler& scheduler);
    static std::shared_ptr<AutomaticTrackpadSwitching> create(const platform::Services& services);
    AutomaticTrackpadSwitching(const AutomaticTrackpadSwitching&) = delete;
    AutomaticTrackpadSwitching& operator=(const AutomaticTrackpadSwitching&) = delete;

    // The setting as stored now (the domain is synchronised first): on when the value is a
    // number or Boolean that is true; off when it is false, missing or of another kind.
    bool isEnabled();

    // Switches the setting to `enabled` and calls the completion once, on the main queue, with
    // whether the setting ends up so. Without Accessibility trust the Pointer Control pane is
    // left open for the user and the answer is false. The returned handle cancels the attempt:
    // its waits end at once and it gives up at its next check. Nothing more is called once
    // this object is gone.
    platform::WorkItem setEnabled(bool enabled, Completion completion);

    // The setting's switch in an open System Settings window; none when System Settings does
    // not run or shows no such switch.
    std::optional<platform::AXElement> systemToggle();
    // The first element, depth first, whose identifier is the switch's; elements `depth` levels
    // below `element` are tested but not descended into.
    std::optional<platform::AXElement> findToggle(platform::AXElement element, int depth);

    // The registry entry identifiers of the multitouch devices attached now: all of them, and
    // those attached over Bluetooth.
    struct Trackpads {
        std::set<std::uint64_t> all;
        std::set<std::uint64_t> bluetooth;

        friend bool operator==(const Trackpads&, const Trackpads&) = default;
    };
    // None when the registry cannot be searched.
    std::optional<Trackpads> trackpads();
    // Those attached over Bluetooth; none when the registry cannot be searched.
    std::optional<std::set<std::uint64_t>> bluetoothTrackpads();

private:
    class Attempt;

    AutomaticTrackpadSwitching(platform::Preferences& preferencePort, platform::Workspace& workspace,
                               platform::Accessibility& accessibility, platform::IORegistry& registry,
                               platform::Scheduler& scheduler);

    platform::Preferences& preferences_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::IORegistry& registry_;
    platform::Scheduler& scheduler_;
};

} // namespace corvane
