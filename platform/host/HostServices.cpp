#include "platform/host/HostServices.h"

#include <system_error>

namespace corvane {

namespace platform::host {

namespace {

sim::SimulatedDesktop::Options desktopOptions(const std::filesystem::path& home, Scheduler& mainQueue) {
    sim::SimulatedDesktop::Options options;
    options.home = home;
    options.startUptime = HostScheduler::systemUptime();
    options.mainQueue = &mainQueue;
    return options;
}

// The running executable, for the login item to start; empty when the system does not say.
std::filesystem::path runningProgram() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

std::filesystem::path homeOr(const std::optional<std::filesystem::path>& home) {
    return home ? *home : LocalFiles::userHome();
}

XdgFolders foldersOf(const std::filesystem::path& home, const std::optional<XdgFolders::Environment>& environment) {
    return environment ? XdgFolders::of(home, *environment) : XdgFolders::of(home);
}

} // namespace

HostServices::HostServices(std::optional<std::filesystem::path> home,
                           std::optional<XdgFolders::Environment> environment)
    : HostServices(homeOr(home), foldersOf(homeOr(home), environment)) {}

HostServices::HostServices(const std::filesystem::path& home, const XdgFolders& folders)
    : files_(home, {.applicationSupport = folders.config, .logs = folders.state, .caches = folders.cache}),
      preferences_(files_, folders.config / "Corvane", diagnostics_),
      touchpads_([this](std::string_view line) { diagnostics_.line(line); }),
      registry_(touchpads_),
      multitouch_(touchpads_, [this] { registry_.forget(); }),
      events_([this](std::string_view line) { diagnostics_.line(line); }),
      loginItem_(files_, folders.config / "autostart", runningProgram()),
      desktop_(desktopOptions(files_.homeDirectory(), scheduler_)) {}

Services HostServices::services() {
    Services services = desktop_.services();
    services.scheduler = &scheduler_;
    services.preferences = &preferences_;
    services.files = &files_;
    services.diagnostics = &diagnostics_;
    services.screens = &screens_;
    services.pointer = &pointer_;
    services.windowScreenshots = &windowScreenshots_;
    services.processes = &processes_;
    services.multitouch = &multitouch_;
    services.registry = &registry_;
    services.events = &events_;
    services.sound = &sound_;
    services.hotKeys = &hotKeys_;
    services.windowCapture = &windowCapture_;
    services.loginItem = &loginItem_;
    return services;
}

} // namespace platform::host

} // namespace corvane
