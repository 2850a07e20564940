#pragma once

#include "platform/Diagnostics.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::sim {

// Keeps every diagnostic line for tests to read; optionally also writes it to standard output
// (the replay tool prints the program's lines as the program writes them). Any thread.
class CapturedDiagnostics final : public Diagnostics {
public:
    explicit CapturedDiagnostics(bool echo = false) : echo_(echo) {}

    void line(std::string_view text) override;

    std::vector<std::string> lines() const;
    void clear();
    void setEcho(bool echo);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool echo_;
};

} // namespace platform::sim
