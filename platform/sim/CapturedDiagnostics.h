#pragma once

#include "platform/Diagnostics.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// Keeps every diagnostic line for tests to read; optionally also writes it to standard output
// (the replay tool prints the program's lines as the program writes them). Any thread.
class CapturedDiagnostics final : public Diagnostics {
public:
    // Hears each line as it is written, in order, on the writing thread. It must not write
    // diagnostics itself.
    using Listener = std::function<void(std::string_view line)>;

    explicit CapturedDiagnostics(bool echo = false) : echo_(echo) {}

    void line(std::string_view text) override;

    std::vector<std::string> lines() const;
    void clear();
    void setEcho(bool echo);
    // Replaces the listener (none: no one listens).
    void setListener(Listener listener);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool echo_;
    Listener listener_;
};

} // namespace platform::sim

} // namespace corvane
