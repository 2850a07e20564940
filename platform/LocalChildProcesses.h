#pragma once

#include "platform/ChildProcesses.h"

namespace corvane {

namespace platform {

// Child processes of this machine, started with posix_spawn (never through a shell). Each child
// gets a waiter thread of its own that drains its captured standard error, reaps it and then
// calls the termination handler; the waiter holds nothing of this object, so children outlive
// it safely.
class LocalChildProcesses final : public ChildProcesses {
public:
    Result<std::int32_t> launch(const ProcessLaunch& launch, TerminationHandler onTermination) override;
    // /bin/zsh where it exists, otherwise /bin/sh (most Linux systems have no zsh).
    std::filesystem::path shell() const override;

    // The preferred shell when it is an executable file, else the fallback.
    static std::filesystem::path chooseShell(const std::filesystem::path& preferred,
                                             const std::filesystem::path& fallback);
};

} // namespace platform

} // namespace corvane
