/*
 * Lists an application's windows, then fills in their pictures one at a time. A capture keeps its
 * state in a shared Run that travels through the callbacks: capture() fetches the capturable
 * windows, next() picks the following window that can be matched, and shoot() takes its picture
 * and calls next() again. Screenshot answers arrive on another thread, where the image is cut to
 * shape, and are posted to the scheduler before they touch the Run. Each posted step first checks
 * that this object still exists; if it does not, the chain ends there and the completion is not
 * called.
 */
#include "Quillmont/shell/DockWindowCapture.h"

#include "Quillmont/windows/AXReader.h"
#include "platform/AXNames.h"

#include <algorithm>
#include <cmath>

namespace corvane {

// One capture of a list, stepping through its windows on the main queue.
struct DockWindowCapture::Run {
    std::vector<WindowPreview> previews;
    std::int32_t pid = 0;
    std::function<bool()> cancelled;
    Completion completion;
    std::vector<platform::CapturableWindow> capturable;
    // The window being worked on. next() moves it past windows it skips, and shoot() moves it once
    // a window is finished, so it must stay put while a screenshot or its retry is pending.
    std::size_t index = 0;
    // The current window's match and pixel size.
    std::uint32_t windowNumber = 0;
    std::pair<int, int> size;
};

DockWindowCapture::DockWindowCapture(Sources sources) : sources_(sources) {}

std::vector<WindowPreview> DockWindowCapture::windows(const platform::RunningApplication& application) {
    auto& accessibility = sources_.accessibility;
    auto element = accessibility.applicationElement(application.processIdentifier);
    (void)accessibility.setMessagingTimeout(element, messagingTimeout);

    // This list is used whole or not at all: a single window without a usable number rejects it,
    // since capture() later finds windows by that number.
    if (accessibility.canReadWindowNumbers()) {
        auto list = accessibility.copyAttributeValue(element, platform::AXAttribute::windows);
        if (list.ok() && list.value && list.value->elements()) {
            AXReader reader(accessibility);
            std::vector<WindowPreview> found;
            bool everyWindow = true;
            for (auto window : *list.value->elements()) {
                auto number = accessibility.windowNumber(window);
                if (!number.ok() || !number.value || *number.value == 0) {
                    everyWindow = false;
                    continue;
                }
                auto title = reader.string(window, platform::AXAttribute::title);
                found.push_back({*number.value, title && !title->empty() ? *title : "Window", nullptr});
            }
            // Tested before the list is shortened, so an unreadable fourth window also leads to
            // the fallback. An empty list passes and is returned as it is, without asking the
            // window server.
            if (everyWindow) {
                if (found.size() > maximumWindows) found.resize(maximumWindows);
                return found;
            }
        }
    }

    // The window server's list, as the fallback.
    std::vector<WindowPreview> found;
    auto list = sources_.windowServer.allWindows();
    if (!list) return found;
    for (const auto& info : *list) {
        if (found.size() == maximumWindows) break;
        // Keeps the application's own windows on layer 0. Number and bounds are optional and are
        // dereferenced below, so entries lacking either must be dropped here.
        if (info.ownerPID != application.processIdentifier || info.layer != 0 || !info.number || !info.bounds) continue;
        if (info.bounds->width() < minimumWidth || info.bounds->height() < minimumHeight) continue;
        found.push_back({*info.number, info.name && !info.name->empty() ? *info.name : "Window", nullptr});
    }
    return found;
}

bool DockWindowCapture::canCapture() {
    // The version is tested first, so on an older system the access check is not made.
    return sources_.systemInfo.isOperatingSystemAtLeast(screenshotsSince) && sources_.screenRecording.preflightAccess();
}

void DockWindowCapture::capture(std::vector<WindowPreview> previews, std::int32_t pid, std::function<bool()> cancelled,
                                Completion completion) {
    // Here the completion runs before capture() returns, with the previews unchanged; on the other
    // paths it runs later. Callers must cope with both.
    if (!canCapture() || previews.empty()) {
        completion(std::move(previews));
        return;
    }
    auto run = std::make_shared<Run>();
    run->previews = std::move(previews);
    run->pid = pid;
    run->cancelled = std::move(cancelled);
    run->completion = std::move(completion);
    platform::Scheduler& scheduler = sources_.scheduler;
    // The answer comes on another thread, which only hands it to the main queue.
    sources_.screenshots.capturableWindows([weak = lifetime_.weak(), run, &scheduler](auto windows) {
        scheduler.post([weak, run, windows = std::move(windows)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            // Without a list nothing can be matched, so the previews go back with the titles and
            // numbers they came with.
            if (!windows) {
                run->completion(std::move(run->previews));
                return;
            }
            run->capturable = std::move(*windows);
            (*self)->next(run);
        });
    });
}

void DockWindowCapture::next(std::shared_ptr<Run> run) {
    // Starts at most one screenshot per call and returns; the answer to that screenshot resumes
    // the loop. When cancelled, the remaining passes just run the index to the end, so the
    // completion below is still reached.
    for (; run->index < run->previews.size(); ++run->index) {
        // Once cancelled, the windows captured so far are the result.
        if (run->cancelled()) continue;
        auto& preview = run->previews[run->index];
        // The same number owned by another application (or by none) is another window.
        auto match = std::find_if(run->capturable.begin(), run->capturable.end(), [&](const auto& window) {
            return window.windowNumber == preview.id && window.ownerPID == run->pid;
        });
        // A window that has closed since the list was made keeps its place and title but gets no
        // image.
        if (match == run->capturable.end()) continue;
        if (match->title && !match->title->empty()) preview.title = *match->title;
        run->windowNumber = match->windowNumber;
        run->size = pixelSize(match->frame.size);
        shoot(run, false);
        return;
    }
    run->completion(std::move(run->previews));
}

// Takes the current window's picture. `retry` is false on the first attempt and true on the
// second, which is what limits a window to two attempts.
void DockWindowCapture::shoot(std::shared_ptr<Run> run, bool retry) {
    platform::Scheduler& scheduler = sources_.scheduler;
    sources_.screenshots.screenshot(
        run->windowNumber, run->size.first, run->size.second,
        [weak = lifetime_.weak(), run, retry, &scheduler](auto screenshot) {
            // Trimming and cropping happen here, off the main thread.
            std::optional<platform::PixelImage> image;
            if (screenshot) image = landscapeCrop(trimmed(*screenshot));
            scheduler.post([weak, run, retry, image = std::move(image)]() mutable {
                auto self = weak.lock();
                if (!self) return;
                DockWindowCapture& capture = **self;
                // An image is also missing when the screenshot was nearly transparent or too small
                // to crop, so those cases get the second attempt too. After a second failure, or
                // once cancelled, control falls through and the window stays without an image.
                if (!image && !retry && !run->cancelled()) {
                    capture.sources_.scheduler.after(retryDelay,
                                                     capture.lifetime_.guard([run](DockWindowCapture& later) {
                                                         // Asked again because the hover may have ended
                                                         // during the delay; finishing here saves a needless
                                                         // screenshot.
                                                         if (run->cancelled()) {
                                                             run->completion(std::move(run->previews));
                                                             return;
                                                         }
                                                         later.shoot(run, true);
                                                     }));
                    return;
                }
                if (image) {
                    run->previews[run->index].image = std::make_shared<const platform::PixelImage>(std::move(*image));
                }
                // Must come after the image is stored, as the index names the preview it belongs
                // to, and before next(), which would otherwise shoot the same window again.
                ++run->index;
                capture.next(run);
            });
        });
}

std::optional<platform::PixelImage> DockWindowCapture::trimmed(const platform::PixelImage& screenshot) {
    if (screenshot.isEmpty()) return std::nullopt;
    constexpr int side = 32;
    constexpr std::uint8_t opaque = 32;
    platform::PixelImage small = screenshot.scaled(side, side);
    // The bounds start inverted, so the first opaque cell sets all four, and a maxColumn still at
    // -1 means that none was found.
    int minColumn = side, maxColumn = -1, minRow = side, maxRow = -1;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            if (small.alpha(column, row) <= opaque) continue;
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
    if (maxColumn < 0) return std::nullopt;
    int width = screenshot.width;
    int height = screenshot.height;
    // Maps cells back to pixels, rounding down. In a 480 × 300 image with opaque rows 2 to 29, the
    // cut starts at 2 * 300 / 32 = 18 and is 28 * 300 / 32 = 262 pixels high.
    return screenshot.cropped(minColumn * width / side, minRow * height / side,
                              (maxColumn + 1 - minColumn) * width / side, (maxRow + 1 - minRow) * height / side);
}

std::optional<platform::PixelImage> DockWindowCapture::landscapeCrop(const std::optional<platform::PixelImage>& image) {
    if (!image) return std::nullopt;
    // For 480 × 300 the unit is min(33, 30) = 30, which gives 480 × 270 starting at (0, 15).
    int unit = std::min(image->height / 9, image->width / 16);
    if (unit <= 0) return std::nullopt;
    return image->cropped((image->width - 16 * unit) / 2, (image->height - 9 * unit) / 2, 16 * unit, 9 * unit);
}

std::pair<int, int> DockWindowCapture::pixelSize(Size frame) {
    // A 1440 × 900 window becomes 480 × 300, and a 240 × 120 one is enlarged to 480 × 240. The 1.0
    // prevents division by zero for an empty frame, which then yields 1 × 1.
    double scale = longerSide / std::max({frame.width, frame.height, 1.0});
    auto side = [&](double extent) { return std::max(1, static_cast<int>(std::lround(extent * scale))); };
    return {side(frame.width), side(frame.height)};
}

} // namespace corvane
