#include "platform/host/x11/X11WindowScreenshots.h"

#include <thread>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

// Calls the completion off the main thread and waits for it: the caller hands its answer to
// the main queue itself, and the wait keeps the answer's order.
void answerOffMainThread(const std::function<void()>& answer) { std::thread(answer).join(); }

} // namespace

void X11WindowScreenshots::capturableWindows(WindowsCompletion completion) {
    auto windows = source_.windows();
    answerOffMainThread([&] { completion(std::move(windows)); });
}

void X11WindowScreenshots::screenshot(std::uint32_t windowNumber, int pixelWidth, int pixelHeight,
                                      ImageCompletion completion) {
    std::optional<PixelImage> image;
    auto top = pixelWidth > 0 && pixelHeight > 0 && source_.available() ? source_.topLevel(windowNumber) : std::nullopt;
    if (auto picture = top ? source_.read(*top) : std::nullopt) {
        auto sized = std::move(*picture).resized(pixelWidth, pixelHeight);
        image = PixelImage{sized.width, sized.height, std::move(sized.bgra)};
        // Blue and red trade places: BGRA to RGBA.
        for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) std::swap(image->pixels[i], image->pixels[i + 2]);
    }
    answerOffMainThread([&] { completion(std::move(image)); });
}

} // namespace platform::host

} // namespace corvane
