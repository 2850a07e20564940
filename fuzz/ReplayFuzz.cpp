// The whole replay: any recording that reads (screens, defaults, windows, keys, the mouse,
// frames on several trackpads, pressure and snaps) runs through the whole program on a fresh
// simulated desktop without a crash, a hang or a leak, and ends with one line per window it
// opened, telling where that window ended.
#include "FuzzCheck.h"
#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <unistd.h>

namespace corvane {
namespace {

// Three-finger swipes and a tap reach the window manager's hot keys, a region tap posts keys.
constexpr std::string_view configuration = R"({
  "3-swipe-left": {"preset": "globalHotkey", "keys": "ctrl+opt+left"},
  "3-swipe-right": {"preset": "globalHotkey", "keys": "ctrl+opt+right"},
  "3-swipe-up": {"preset": "globalHotkey", "keys": "ctrl+opt+return"},
  "4-tap": {"preset": "globalHotkey", "keys": "ctrl+opt+c"},
  "1-region-tap-top-left": {"keys": "cmd+t"}
})";

// Recordings longer than this are left out: the clock runs every tick of the program on its way,
// and a minute shows all a recording of this size can.
constexpr double longestRecording = 60;

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = Recording::parse(text);
    if (!parsed || (!parsed->entries().empty() && parsed->entries().back().t > longestRecording)) return 0;
    std::size_t windows = 0;
    for (const auto& entry : parsed->entries()) {
        if (std::holds_alternative<Recording::Window>(entry.input)) ++windows;
    }

    Recording::TextSource source(text);
    ReplaySession::Options options;
    // Half of the runs with the default configuration of a first launch.
    if (size % 2 == 0) options.configuration = std::string(configuration);
    options.keepLog = false;
    std::vector<std::string> lines;
    {
        auto session = ReplaySession::create(source, options, [&](std::string_view line) { lines.emplace_back(line); });
        FUZZ_CHECK(session.ok());
        FUZZ_CHECK((*session)->run().ok());
    }
    FUZZ_CHECK(lines.size() >= windows);
    for (std::size_t i = lines.size() - windows; i < lines.size(); ++i) FUZZ_CHECK(lines[i].starts_with("window: "));
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each run makes a temporary home and saves its files there: in memory when the machine has
    // a folder for it.
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
