#pragma once

#include "platform/WindowScreenshots.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// Screenshots of the simulated desktop's windows. Every open window that is no desktop element
// can be captured; its picture is what the test gave it (setContent) or a plain window drawn
// from its number, scaled to the size asked for, while the desktop's Screen Recording permission
// is granted. Tests make the window list or single screenshots fail, and read the requests.
// Completions come on a worker thread, as the system's capture queue calls them.
class SimulatedWindowScreenshots final : public WindowScreenshots {
public:
    // One screenshot the program asked for.
    struct Request {
        std::uint32_t windowNumber = 0;
        int pixelWidth = 0;
        int pixelHeight = 0;

        friend bool operator==(const Request&, const Request&) = default;
    };

    explicit SimulatedWindowScreenshots(SimulatedDesktop& desktop) : desktop_(desktop) {}

    void capturableWindows(WindowsCompletion completion) override;
    void screenshot(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, ImageCompletion completion) override;

    void setWindowListFails(bool fails) { windowListFails_ = fails; }
    // The window's picture at its own size (scaled to each requested size).
    void setContent(std::uint32_t windowNumber, PixelImage content);
    // The next `count` screenshots of the window fail (a negative count: all of them).
    void failScreenshots(std::uint32_t windowNumber, int count = -1);
    std::vector<Request> requests() const;

private:
    PixelImage picture(std::uint32_t windowNumber, int pixelWidth, int pixelHeight);

    SimulatedDesktop& desktop_;
    bool windowListFails_ = false;
    std::map<std::uint32_t, PixelImage> contents_;
    std::map<std::uint32_t, int> failures_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

} // namespace platform::sim

} // namespace corvane
