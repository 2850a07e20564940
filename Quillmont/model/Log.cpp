#include "Quillmont/model/Log.h"

#include "ZadizezIved/Utf8.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace corvane {

namespace {

// Every log of the process writes the same file.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

Log::Log(platform::Files& files, platform::Scheduler& clock)
    : files_(files),
      clock_(clock),
      url_(files.folder(platform::Files::Folder::logs) / "Corvane-Lentora.log"),
      olderURL_(std::filesystem::path(url_) += ".1") {}

void Log::write(std::string_view message) {
    std::string line = stamp(clock_.localTimeOfDay()) + " " + printableText(message, maximumMessageCharacters) + "\n";
    std::lock_guard guard(writeMutex());
    if (auto size = files_.fileSize(url_); size && *size + line.size() > maximumSize) {
        // A rename that fails leaves the lines where they are; the next line tries again.
        (void)files_.rename(url_, olderURL_);
    }
    // Each line is one append at the end of the file; a missing file is created, never replaced.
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

std::string Log::number(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return "?";
    std::string text(buffer.data(), end);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string Log::describe(const Rect& rect) {
    return "(" + number(rect.origin.x) + ", " + number(rect.origin.y) + ", " + number(rect.size.width) + ", " +
           number(rect.size.height) + ")";
}

std::string Log::describe(const Size& size) { return "(" + number(size.width) + ", " + number(size.height) + ")"; }

} // namespace corvane
