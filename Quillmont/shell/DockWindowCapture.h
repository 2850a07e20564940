#pragma once

#include "Quillmont/shell/WindowPreview.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/SystemInfo.h"
#include "platform/WindowScreenshots.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// Which windows of a hovered Dock application to preview (at most three) and what each looks
// like: a screenshot of at most 480 pixels on its longer side, trimmed to its opaque part and
// cropped to the largest centred 16:9 part. Screenshots are taken one after another off the main
// thread; a failed one is tried once more 0.1 s later. Main thread.
class DockWindowCapture {
public:
    struct Sources {
        platform::Accessibility& accessibility;
        platform::WindowServer& windowServer;
        platform::WindowScreenshots& screenshots;
        platform::ScreenRecordingAccess& screenRecording;
        platform::SystemInfo& systemInfo;
        platform::Scheduler& scheduler;
    };
    using Completion = std::function<void(std::vector<WindowPreview> previews)>;

    static constexpr std::size_t maximumWindows = 3;
    static constexpr Seconds messagingTimeout = 0.15;
    static constexpr Points longerSide = 480;
    static constexpr Seconds retryDelay = 0.1;
    // Windows of the window list smaller than this are no document windows.
    static constexpr Points minimumWidth = 120;
    static constexpr Points minimumHeight = 80;
    // The service takes single-window screenshots from this system version on.
    static constexpr platform::OperatingSystemVersion screenshotsSince{14, 0, 0};

    explicit DockWindowCapture(Sources sources);

    // At most three windows of the application, titled, without images: from Accessibility when
    // every window's number can be read there, else from the window server's list.
    std::vector<WindowPreview> windows(const platform::RunningApplication& application);
    // The same list, in the same order, with screenshots and possibly better titles, handed to
    // the completion on the main queue. `cancelled` is asked before each window and around the
    // retry; once it answers true the windows captured so far are handed over.
    void capture(std::vector<WindowPreview> previews, std::int32_t pid, std::function<bool()> cancelled,
                 Completion completion);
    // Whether screenshots can be taken at all (the system offers them and access is granted).
    bool canCapture();

    // A screenshot trimmed to its opaque part, judged on a 32 × 32 rendering; none when no pixel
    // of that rendering is more than faintly opaque.
    static std::optional<platform::PixelImage> trimmed(const platform::PixelImage& screenshot);
    // The largest centred part of whole multiples of 16 × 9 pixels; none when the image is
    // smaller than 16 × 9.
    static std::optional<platform::PixelImage> landscapeCrop(const std::optional<platform::PixelImage>& image);
    // The pixel size of a window's screenshot: at most 480 on its longer side, at least 1 × 1.
    static std::pair<int, int> pixelSize(Size frame);

private:
    struct Run;
    void next(std::shared_ptr<Run> run);
    void shoot(std::shared_ptr<Run> run, bool retry);

    Sources sources_;
    Lifetime<DockWindowCapture> lifetime_{*this};
};

} // namespace corvane
