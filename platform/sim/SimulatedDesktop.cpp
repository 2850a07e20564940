#include "platform/sim/SimulatedDesktop.h"

namespace platform::sim {

namespace {

std::unique_ptr<TemporaryFolder> temporaryHomeUnless(const std::optional<std::filesystem::path>& home) {
    return home ? nullptr : std::make_unique<TemporaryFolder>();
}

} // namespace

SimulatedDesktop::SimulatedDesktop() : SimulatedDesktop(Options{}) {}

SimulatedDesktop::SimulatedDesktop(Options options)
    : temporaryHome_(temporaryHomeUnless(options.home)),
      home_(options.home ? *options.home : temporaryHome_->path()),
      scheduler_(options.startUptime),
      files_(home_),
      diagnostics_(options.echoDiagnostics) {}

SimulatedDesktop::~SimulatedDesktop() = default;

Services SimulatedDesktop::services() {
    Services services;
    services.scheduler = &scheduler_;
    services.preferences = &preferences_;
    services.files = &files_;
    services.diagnostics = &diagnostics_;
    return services;
}

} // namespace platform::sim
