#pragma once

#include "Quillmont/replay/Recording.h"
#include "ZadizezIved/Result.h"
#include "platform/sim/SimulatedDesktop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The fresh simulated desktop a recorded session runs on, and the recording's inputs as that
// desktop delivers them to the program.
//
// The desktop has one 1440 × 900 screen unless the recording names its screens, a temporary
// home folder, the recording's user defaults, and trust for every permission (Accessibility,
// posting and listening to events, the microphone). The recording's trackpads are attached from
// the start, in the order the recording first names them: device 1 is the built-in trackpad, any
// other number an external trackpad connected over Bluetooth. The clock stands at 0 until the
// session moves it.
class ReplayDesktop {
public:
    struct Options {
        // The configuration file's text; none leaves the home without one, so that the program
        // writes its default file as on a first launch.
        std::optional<std::string> configuration;
        // Device numbers to attach, in order.
        std::vector<std::int32_t> devices;
        // The screens (global coordinates: origin at the main screen's top left, y down), the
        // first the main one; none: the one default screen. Each leaves out a 25-point menu bar.
        std::optional<std::vector<Rect>> screens;
        // User defaults in place before the program starts.
        std::vector<Recording::Defaults> defaults;
    };

    static constexpr Rect screenFrame{0, 0, 1440, 900};
    // Where an application that a recording brings to the front gets its one window.
    static constexpr Rect windowFrame{120, 120, 900, 600};

    // Fails when the configuration file cannot be written into the home folder.
    static Result<std::unique_ptr<ReplayDesktop>> create(const Options& options);
    ReplayDesktop(const ReplayDesktop&) = delete;
    ReplayDesktop& operator=(const ReplayDesktop&) = delete;

    platform::sim::SimulatedDesktop& desktop() { return desktop_; }
    // The trackpad behind a device number; null when the recording never names it.
    platform::sim::SimulatedTrackpad* trackpad(std::int32_t device) const;

    // Moves the clock on to `t`, running the main-queue work that falls due along the way.
    void advanceTo(double t);
    // Hands one input to the program as the desktop delivers it, at time `t` (now). Set-up
    // inputs are in place from the start and are ignored here.
    void apply(const Recording::Input& input, double t);

    // Where each window a "window" input opened ended, in the order they were opened:
    // "window: BUNDLE “TITLE” (x, y, w × h)", or "window: BUNDLE “TITLE” closed".
    std::vector<std::string> windowLines() const;

private:
    ReplayDesktop();

    void bringToFront(const std::string& bundleIdentifier);
    // The running application with the bundle identifier, launched (without windows) when none.
    platform::sim::SimulatedApplication& application(const std::string& bundleIdentifier);
    void openWindow(const Recording::Window& window);

    struct OpenedWindow {
        std::string app;
        platform::sim::SimulatedWindow* window;
    };

    platform::sim::SimulatedDesktop desktop_;
    std::map<std::int32_t, platform::sim::SimulatedTrackpad*> trackpads_;
    std::vector<OpenedWindow> openedWindows_;
};

} // namespace corvane
