#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {
class Files;
class Scheduler;
}

// The window manager's plain-text log, Corvane-Lentora.log in the logs folder (~/Library/Logs, or
// $XDG_STATE_HOME on a Linux host): one line per event, the local time as "HH:mm:ss.SSS", a
// blank and the message. It grows until the user removes it.
class Log {
public:
    static Log& shared();
    Log(platform::Files& files, platform::Scheduler& clock);

    const std::filesystem::path& url() const { return url_; }

    // Appends one line. Never fails: a line that cannot be written is lost.
    void write(std::string_view message);

    // "HH:mm:ss.SSS" of a time of day in seconds since midnight.
    static std::string stamp(double timeOfDay);

private:
    platform::Files& files_;
    platform::Scheduler& clock_;
    std::filesystem::path url_;
};

} // namespace corvane
