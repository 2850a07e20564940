#include "Quillmont/windows/Log.h"

#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <cmath>
#include <cstdio>

namespace corvane {

Log& Log::shared() {
    static Log log(platform::Services::installed().requireFiles(), platform::Services::installed().requireScheduler());
    return log;
}

Log::Log(platform::Files& files, platform::Scheduler& clock)
    : files_(files), clock_(clock), url_(files.folder(platform::Files::Folder::logs) / "Corvane-Lentora.log") {}

void Log::write(std::string_view message) {
    std::string line = stamp(clock_.localTimeOfDay()) + " " + std::string(message) + "\n";
    // Each line is one append at the end of the file, so lines never interleave.
    if (files_.append(url_, line)) return;
    // A fresh account may not have the logs folder yet.
    if (!files_.createDirectories(url_.parent_path())) return;
    (void)files_.append(url_, line);
}

std::string Log::stamp(double timeOfDay) {
    auto milliseconds = static_cast<long long>(std::floor(std::isfinite(timeOfDay) ? timeOfDay * 1000 : 0));
    milliseconds = ((milliseconds % 86400000) + 86400000) % 86400000;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", milliseconds / 3600000, milliseconds / 60000 % 60,
                  milliseconds / 1000 % 60, milliseconds % 1000);
    return text;
}

} // namespace corvane
