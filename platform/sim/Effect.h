#pragma once

#include "platform/AXValue.h"
#include "platform/ChildProcesses.h"
#include "platform/InputEvent.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace corvane {

namespace platform::sim {

// One thing the program did to the simulated desktop, as the effect log records it. Each kind
// keeps what a test needs to check; effectLine() gives the one-line text of any of them.

// An event the program posted (and the system accepted: events posted without permission are
// dropped and are no effect).
struct PostedEventEffect {
    PostedEvent event;
    EventTarget target;
    // The bundle identifier of the target process, when it is a running application.
    std::optional<std::string> targetBundleIdentifier;
};

struct OpenedApplicationEffect {
    std::filesystem::path bundlePath;
    OpenConfiguration configuration;
};

struct OpenedFileEffect {
    std::filesystem::path path;
};

struct OpenedURLEffect {
    std::string url;
};

// A polite request to quit an application, and whether it was accepted; or a forced quit.
struct TerminationRequestEffect {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    bool accepted = false;
    bool forced = false;
};

// An application shown again or brought to the front by the program.
struct ApplicationRequestEffect {
    enum class Kind { unhide, activate, activateIgnoringOtherApps };
    Kind kind = Kind::activate;
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
};

// A child process the program started, or tried to start.
struct LaunchedProcessEffect {
    ProcessLaunch launch;
    // The child's process identifier, or why it did not start.
    std::optional<std::int32_t> processIdentifier;
    std::optional<std::string> failure;
};

struct HapticPulseEffect {};

struct DockNotificationEffect {
    std::string notification;
};

// A successful change of an Accessibility attribute (a moved or resized window, a minimized
// window, …). `element` is the element's description at the time.
struct AttributeChangeEffect {
    std::string element;
    std::string attribute;
    AXValue value;
};

// A successful Accessibility action (a pressed button, a raised window).
struct PerformedActionEffect {
    std::string element;
    std::string action;
};

// The system beep.
struct BeepEffect {};

struct Effect {
    using Detail =
        std::variant<PostedEventEffect, OpenedApplicationEffect, OpenedFileEffect, OpenedURLEffect,
                     TerminationRequestEffect, LaunchedProcessEffect, HapticPulseEffect, DockNotificationEffect,
                     AttributeChangeEffect, PerformedActionEffect, BeepEffect, ApplicationRequestEffect>;

    // The simulated uptime when it happened.
    double uptime = 0;
    Detail detail;

    template <typename T>
    const T* as() const {
        return std::get_if<T>(&detail);
    }
};

// A number as effect lines write it: the shortest decimal form ("8", "0.5").
std::string effectNumber(double value);

// The effect as one line of text, starting with "effect: " (for example
// "effect: key down cmd+[ (0x21 flags 0x100000) tag CRVN → hid"). The replay tool prints these
// lines; this is the only place that writes them.
std::string effectLine(const Effect& effect);

} // namespace platform::sim

} // namespace corvane
