#pragma once

#include "platform/sim/SimulatedDesktop.h"

#include <string>
#include <vector>

namespace corvane {

// The lines of the window manager's log on the desktop (Corvane-Lentora.log in its logs folder), in
// order; without the "HH:mm:ss.SSS " time stamp unless `withStamps`. Empty without a log.
inline std::vector<std::string> windowManagerLogLines(platform::sim::SimulatedDesktop& desktop,
                                                      bool withStamps = false) {
    auto text = desktop.files().read(desktop.files().folder(platform::Files::Folder::logs) / "Corvane-Lentora.log");
    std::vector<std::string> lines;
    if (!text) return lines;
    constexpr std::size_t stamp = 13;
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text->substr(start, end - start);
        lines.push_back(withStamps || line.size() < stamp ? line : line.substr(stamp));
    }
    return lines;
}

} // namespace corvane
