/*
 * Builds a simulated desktop from a recording's set-up data, then feeds it the recorded inputs one
 * at a time. create() puts screens, preferences, permissions, trackpads and the configuration file
 * in place and files each trackpad under its device number, which apply() uses later to deliver
 * touch frames. Inputs that name an application go through application(), which launches it on
 * first mention. Windows opened by the recording are kept in order in openedWindows_, so that
 * windowLines() can tell at the end where they went. The caller moves the clock with advanceTo()
 * before each apply(), because apply() does not move it.
 */
#include "Quillmont/replay/ReplayDesktop.h"

#include "Quillmont/actions/ConfigurationFile.h"
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/SnapListener.h"
#include "ZadizezIved/Units.h"
#include "platform/Files.h"
#include "platform/Preferences.h"

#include <type_traits>

namespace corvane {

namespace {

// Merges several lambdas into one callable for std::visit. The using declaration puts their call
// operators into one overload set; without it a call would be ambiguous between the bases.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Registry entry identifiers of the external trackpads: a fixed base plus the device number, so
// that each keeps its identity for the whole session.
constexpr std::uint64_t externalTrackpadEntryBase = 0x100000000;

constexpr Points menuBarHeight = 25;

// "com.example.Editor" is called "Editor".
std::string applicationName(const std::string& bundleIdentifier) {
    // The text after the last dot. With no dot, or with a dot at the very end, the whole
    // identifier is the name, so the name is empty only for an empty identifier.
    auto dot = bundleIdentifier.rfind('.');
    if (dot == std::string::npos || dot + 1 == bundleIdentifier.size()) return bundleIdentifier;
    return bundleIdentifier.substr(dot + 1);
}

platform::sim::SimulatedDesktop::MouseAction mouseAction(Recording::Mouse::Action action) {
    using Action = platform::sim::SimulatedDesktop::MouseAction;
    switch (action) {
    case Recording::Mouse::Action::down:
        return Action::down;
    case Recording::Mouse::Action::drag:
        return Action::drag;
    // Leaves the switch for the return below it, so that every path through the function returns a
    // value.
    case Recording::Mouse::Action::up:
        break;
    }
    return Action::up;
}

} // namespace

ReplayDesktop::ReplayDesktop() = default;

Result<std::unique_ptr<ReplayDesktop>> ReplayDesktop::create(const Options& options) {
    std::unique_ptr<ReplayDesktop> replay(new ReplayDesktop());
    auto& desktop = replay->desktop_;
    // An empty list counts as no list, which also keeps front() below from reading an empty
    // vector.
    if (options.screens && !options.screens->empty()) {
        // From global coordinates (y down from the main screen's top) to screen coordinates
        // (y up from its bottom).
        double mainHeight = options.screens->front().height();
        for (const Rect& frame : *options.screens) {
            // With a main screen 900 high, a 600-high screen whose top is at y = 100 has maxY 700,
            // so its bottom lands at 900 - 700 = 200. The main screen itself lands at 0.
            Rect flipped(frame.minX(), mainHeight - frame.maxY(), frame.width(), frame.height());
            // Only the height shrinks: y runs up here, so the bottom edge stays and the strip
            // comes off the top. A 900-high screen keeps 875.
            Rect visible(flipped.minX(), flipped.minY(), flipped.width(), flipped.height() - menuBarHeight);
            desktop.addScreen(platform::sim::SimulatedDesktop::ScreenSpec(flipped).visible(visible));
        }
    } else {
        desktop.addScreen(screenFrame);
    }
    for (const auto& defaults : options.defaults) {
        std::string domain = defaults.suite ? *defaults.suite : std::string(platform::Preferences::standardDomain);
        for (const auto& [key, value] : defaults.values) desktop.preferences().setValue(domain, key, value);
    }
    desktop.setTrusted(true);
    desktop.inputMonitoring().setListenEventAccess(true);
    desktop.microphone().setAuthorization(platform::MicrophoneAuthorization::authorized);

    for (std::int32_t device : options.devices) {
        bool builtIn = device == 1;
        // The map holds bare pointers to trackpads that belong to the desktop, so they must not be
        // used beyond its life.
        replay->trackpads_[device] = &desktop.addTrackpad(builtIn);
        if (!builtIn) {
            platform::RegistryService service;
            // Device 2 becomes entry 0x100000002. The built-in trackpad gets no registry entry
            // here.
            service.entryID = externalTrackpadEntryBase + static_cast<std::uint64_t>(device);
            service.properties.emplace("Transport", "Bluetooth");
            desktop.registry().addService(std::string(AutomaticTrackpadSwitching::multitouchDeviceClass), service);
        }
    }

    if (options.configuration) {
        auto& files = desktop.files();
        auto path = files.folder(platform::Files::Folder::applicationSupport) /
                    ConfigurationFile::applicationSupportPath;
        // The folder has to exist before the file can be written into it. Either failure returns
        // its error, and the half-built desktop goes with the unique_ptr.
        if (auto made = files.createDirectories(path.parent_path()); !made) return made.error();
        if (auto written = files.writeAtomically(path, *options.configuration); !written) return written.error();
    }
    return replay;
}

platform::sim::SimulatedTrackpad* ReplayDesktop::trackpad(std::int32_t device) const {
    auto found = trackpads_.find(device);
    return found == trackpads_.end() ? nullptr : found->second;
}

void ReplayDesktop::advanceTo(double t) { desktop_.scheduler().advanceTo(t); }

// Picks the handler by the type the variant holds. Only touches and snaps pass `t` on; the other
// inputs take effect at whatever time the desktop's clock shows, so it must already stand at `t`.
void ReplayDesktop::apply(const Recording::Input& input, double t) {
    std::visit(Overloaded{
                   [&](const Recording::Touches& frame) {
                       // Always known: the desktop was made with every device of the recording.
                       if (auto* pad = trackpad(frame.device)) pad->feed(frame.touches, t);
                   },
                   [&](const Recording::Frontmost& front) { bringToFront(front.bundleIdentifier); },
                   [&](const Recording::Pressure& pressure) { desktop_.inputMonitoring().press(pressure.stage); },
                   [&](const Recording::Snap& snap) {
                       desktop_.microphone().classify(std::string(SnapListener::snapLabel), snap.confidence, t);
                   },
                   [&](const Recording::Window& window) { openWindow(window); },
                   [&](const Recording::Key& key) { desktop_.pressKey(key.combo.keyCode, key.combo.flags); },
                   [&](const Recording::Mouse& mouse) {
                       desktop_.mouse(mouseAction(mouse.action), mouse.at, mouse.modifierFlags);
                   },
                   [&](const Recording::Screens&) {},
                   [&](const Recording::Defaults&) {},
               },
               input);
}

// Searches the running applications first, so repeated mentions of an identifier share one
// application. A new "com.example.Editor" is named "Editor" and placed at
// "/Applications/Editor.app".
platform::sim::SimulatedApplication& ReplayDesktop::application(const std::string& bundleIdentifier) {
    for (auto* running : desktop_.applications()) {
        if (running->bundleIdentifier() == bundleIdentifier) return *running;
    }
    auto name = applicationName(bundleIdentifier);
    return desktop_.addApplication(platform::sim::SimulatedDesktop::ApplicationSpec(bundleIdentifier, name)
                                       .bundle("/Applications/" + name + ".app"));
}

void ReplayDesktop::bringToFront(const std::string& bundleIdentifier) {
    bool running = false;
    // Has to be found out before application() is called, since that call launches what is
    // missing. Only a fresh launch gets the default window; an application that openWindow()
    // launched keeps just the windows it has.
    for (auto* each : desktop_.applications()) running = running || each->bundleIdentifier() == bundleIdentifier;
    auto& found = application(bundleIdentifier);
    if (!running) found.addWindow(windowFrame, applicationName(bundleIdentifier)).setTitleBarButtons(true);
    desktop_.makeFrontmost(found);
}

void ReplayDesktop::openWindow(const Recording::Window& opened) {
    auto& owner = application(opened.app);
    auto& window = owner.addWindow(opened.frame, opened.title);
    window.setTitleBarButtons(true).setResizable(opened.resizable);
    if (opened.minSize) window.setMinimumSize(*opened.minSize);
    // The pointer is read again by windowLines() even after the window has closed, so the desktop
    // must keep the window object until then.
    openedWindows_.push_back({opened.app, &window});
    desktop_.makeFrontmost(owner);
}

std::vector<std::string> ReplayDesktop::windowLines() const {
    using platform::sim::effectNumber;
    std::vector<std::string> lines;
    for (const auto& [app, window] : openedWindows_) {
        // Title and frame are read from the window now, so the line shows their final values and
        // not those it was opened with.
        std::string line = "window: " + app + " \u201c" + window->title() + "\u201d ";
        if (!window->isOpen()) {
            line += "closed";
        } else {
            const Rect& frame = window->frame();
            line += "(" + effectNumber(frame.minX()) + ", " + effectNumber(frame.minY()) + ", " +
                    effectNumber(frame.width()) + " \u00d7 " + effectNumber(frame.height()) + ")";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace corvane
