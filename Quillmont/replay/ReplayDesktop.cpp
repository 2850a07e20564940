#include "Quillmont/replay/ReplayDesktop.h"

#include "Quillmont/actions/ConfigurationFile.h"
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/SnapListener.h"
#include "platform/Files.h"

#include <type_traits>

namespace corvane {

namespace {

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Registry entry identifiers of the external trackpads: a fixed base plus the device number, so
// that each keeps its identity for the whole session.
constexpr std::uint64_t externalTrackpadEntryBase = 0x100000000;

// "com.example.Editor" is called "Editor".
std::string applicationName(const std::string& bundleIdentifier) {
    auto dot = bundleIdentifier.rfind('.');
    if (dot == std::string::npos || dot + 1 == bundleIdentifier.size()) return bundleIdentifier;
    return bundleIdentifier.substr(dot + 1);
}

} // namespace

ReplayDesktop::ReplayDesktop() = default;

Result<std::unique_ptr<ReplayDesktop>> ReplayDesktop::create(const Options& options) {
    std::unique_ptr<ReplayDesktop> replay(new ReplayDesktop());
    auto& desktop = replay->desktop_;
    desktop.addScreen(screenFrame);
    desktop.setTrusted(true);
    desktop.inputMonitoring().setListenEventAccess(true);
    desktop.microphone().setAuthorization(platform::MicrophoneAuthorization::authorized);

    for (std::int32_t device : options.devices) {
        bool builtIn = device == 1;
        replay->trackpads_[device] = &desktop.addTrackpad(builtIn);
        if (!builtIn) {
            platform::RegistryService service;
            service.entryID = externalTrackpadEntryBase + static_cast<std::uint64_t>(device);
            service.properties.emplace("Transport", "Bluetooth");
            desktop.registry().addService(std::string(AutomaticTrackpadSwitching::multitouchDeviceClass), service);
        }
    }

    if (options.configuration) {
        auto& files = desktop.files();
        auto path = files.folder(platform::Files::Folder::applicationSupport) / ConfigurationFile::applicationSupportPath;
        if (auto made = files.createDirectories(path.parent_path()); !made) return made.error();
        if (auto written = files.writeAtomically(path, *options.configuration); !written) return written.error();
    }
    return replay;
}

platform::sim::SimulatedTrackpad* ReplayDesktop::trackpad(std::int32_t device) const {
    auto found = trackpads_.find(device);
    return found == trackpads_.end() ? nullptr : found->second;
}

void ReplayDesktop::advanceTo(double t) {
    desktop_.scheduler().advanceTo(t);
}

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
               },
               input);
}

void ReplayDesktop::bringToFront(const std::string& bundleIdentifier) {
    platform::sim::SimulatedApplication* found = nullptr;
    for (auto* application : desktop_.applications()) {
        if (application->bundleIdentifier() == bundleIdentifier) found = application;
    }
    if (!found) {
        auto name = applicationName(bundleIdentifier);
        found = &desktop_.addApplication(platform::sim::SimulatedDesktop::ApplicationSpec(bundleIdentifier, name)
                                             .bundle("/Applications/" + name + ".app"));
        found->addWindow(windowFrame, name);
    }
    desktop_.makeFrontmost(*found);
}

} // namespace corvane
