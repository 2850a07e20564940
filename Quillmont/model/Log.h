#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstddef>
#include <cstdint>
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
// blank and the message. It stays below maximumSize: a line that would take it past moves it to
// Corvane-Lentora.log.1 (replacing the older one there) and starts a new one.
class Log {
public:
    Log(platform::Files& files, platform::Scheduler& clock);

    static constexpr std::uintmax_t maximumSize = 1024 * 1024;
    // A message is cut after this many characters, so that one line cannot outgrow the file.
    static constexpr std::size_t maximumMessageCharacters = 4096;

    const std::filesystem::path& url() const { return url_; }
    // Where the lines before the current file's went.
    const std::filesystem::path& olderURL() const { return olderURL_; }

    // Appends one line, creating the file (and its folder) when missing. Never fails: a line
    // that cannot be written is lost. Messages name windows and applications, whose texts other
    // programs chose: control characters (a line break would forge a line of its own) and bytes
    // that are not UTF-8 are written as U+FFFD. Any thread: writes of every log are serialised, so lines
    // neither interleave nor replace each other.
    void write(std::string_view message);

    // "HH:mm:ss.SSS" of a time of day in seconds since midnight.
    static std::string stamp(double timeOfDay);

    // How log lines write numbers: the shortest decimal form that keeps a fractional part
    // ("8.0", "0.5", "1e+20").
    static std::string number(double value);
    // "(x, y, width, height)" with each number as number() writes it.
    static std::string describe(const Rect& rect);
    // "(width, height)".
    static std::string describe(const Size& size);

private:
    platform::Files& files_;
    platform::Scheduler& clock_;
    std::filesystem::path url_;
    std::filesystem::path olderURL_;
};

} // namespace corvane
