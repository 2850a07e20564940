#pragma once

#include "Quillmont/shell/WindowPreview.h"
#include "ZadizezIved/Units.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

// The Dock preview's recent screenshots by window number, so that a window whose fresh capture
// failed still shows its picture: at most 24, none older than 90 s, and never lent to another
// application that reuses a window number. Main thread.
class ThumbnailCache {
public:
    struct Entry {
        std::int32_t pid = 0;
        // System uptime when it entered the cache.
        double capturedAt = 0;
        std::shared_ptr<const platform::PixelImage> image;
    };

    static constexpr std::size_t capacity = 24;
    static constexpr Seconds maximumAge = 90;

    // Updates the cache from the fresh screenshots in the list and fills the previews without
    // one from it; without Screen Recording access it empties the cache and changes nothing.
    std::vector<WindowPreview> withRecentThumbnails(std::vector<WindowPreview> previews, std::int32_t pid, double now,
                                                    bool access);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool contains(std::uint32_t windowNumber) const { return entries_.count(windowNumber) > 0; }

private:
    std::map<std::uint32_t, Entry> entries_;
};

} // namespace corvane
