/*
 * Answers window list and screenshot requests from the simulated desktop's state. Each request is
 * settled on the calling thread, and only the finished result goes to a worker thread for the
 * completion. That worker is joined before the request returns, which is why the lambdas may
 * capture locals by reference. The mutex guards the request log alone; the content and failure
 * maps are used without it.
 */
#include "platform/sim/SimulatedWindowScreenshots.h"

#include "platform/sim/SimulatedApplication.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedWindow.h"
#include "platform/sim/WorkerThread.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

void SimulatedWindowScreenshots::capturableWindows(WindowsCompletion completion) {
    // Stays empty when the list is set to fail, which differs from an engaged but empty list: no
    // windows to capture.
    std::optional<std::vector<CapturableWindow>> windows;
    if (!windowListFails_) {
        windows.emplace();
        for (SimulatedWindow* window : desktop_.windowOrder()) {
            if (window->isDesktopElement()) continue;
            CapturableWindow entry;
            entry.windowNumber = window->number();
            entry.ownerPID = window->application().processIdentifier();
            entry.title = window->title();
            entry.frame = window->frame();
            windows->push_back(entry);
        }
    }
    runOnWorkerThread([&] { completion(std::move(windows)); });
}

void SimulatedWindowScreenshots::screenshot(std::uint32_t windowNumber, int pixelWidth, int pixelHeight,
                                            ImageCompletion completion) {
    {
        // Logged before any check, so refused requests show up too. The lock ends with this block
        // because a completion that calls requests() on the worker thread would otherwise wait for
        // a mutex this thread holds while joining it.
        std::lock_guard guard(mutex_);
        requests_.push_back({windowNumber, pixelWidth, pixelHeight});
    }
    std::optional<PixelImage> image;
    auto failing = failures_.find(windowNumber);
    bool fails = failing != failures_.end() && failing->second != 0;
    // A positive count drops by one per request: 2 fails twice, then stays at 0 and no longer
    // fails. A negative count is left alone and so fails for good.
    if (fails && failing->second > 0) --failing->second;
    SimulatedWindow* window = desktop_.window(windowNumber);
    bool granted = desktop_.screenRecordingAccess().preflightAccess();
    if (granted && !fails && window && window->isOpen() && pixelWidth > 0 && pixelHeight > 0) {
        image = picture(windowNumber, pixelWidth, pixelHeight);
    }
    runOnWorkerThread([&] { completion(std::move(image)); });
}

void SimulatedWindowScreenshots::setContent(std::uint32_t windowNumber, PixelImage content) {
    contents_.insert_or_assign(windowNumber, std::move(content));
}

void SimulatedWindowScreenshots::failScreenshots(std::uint32_t windowNumber, int count) {
    failures_.insert_or_assign(windowNumber, count);
}

std::vector<SimulatedWindowScreenshots::Request> SimulatedWindowScreenshots::requests() const {
    std::lock_guard guard(mutex_);
    return requests_;
}

PixelImage SimulatedWindowScreenshots::picture(std::uint32_t windowNumber, int pixelWidth, int pixelHeight) {
    if (auto content = contents_.find(windowNumber); content != contents_.end()) {
        return content->second.scaled(pixelWidth, pixelHeight);
    }
    // A light window body under a darker title bar, tinted by the window's number.
    auto tint = static_cast<std::uint8_t>(80 + (windowNumber * 47) % 120);
    PixelImage image = PixelImage::filled(pixelWidth, pixelHeight, 236, 236, 240);
    // The bar takes a tenth of the height but at least one row, so an image 5 pixels high still
    // gets one. Window 3 has the tint 80 + 141 % 120 = 101 and the green value 101 / 2 + 60 = 110.
    image.fill(0, 0, pixelWidth, std::max(1, pixelHeight / 10), tint, static_cast<std::uint8_t>(tint / 2 + 60), 200);
    return image;
}

} // namespace platform::sim

} // namespace corvane
