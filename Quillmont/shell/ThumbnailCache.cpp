/*
 * Lends recent window pictures to previews that arrive without one, after dropping stale entries
 * and before trimming the cache to its capacity.
 */
#include "Quillmont/shell/ThumbnailCache.h"

#include <algorithm>

namespace corvane {

std::vector<WindowPreview> ThumbnailCache::withRecentThumbnails(std::vector<WindowPreview> previews, std::int32_t pid,
                                                                double now, bool access) {
    if (!access) {
        entries_.clear();
        return previews;
    }
    // Runs before the lookup, so an expired picture is not lent; an age of exactly maximumAge
    // counts as expired.
    std::erase_if(entries_, [&](const auto& item) { return now - item.second.capturedAt >= maximumAge; });
    for (auto& preview : previews) {
        if (preview.image) {
            entries_.insert_or_assign(preview.id, Entry{pid, now, preview.image});
            continue;
        }
        auto cached = entries_.find(preview.id);
        // Lending does not renew capturedAt, so reuse cannot keep an old picture alive.
        if (cached != entries_.end() && cached->second.pid == pid) preview.image = cached->second.image;
    }
    if (entries_.size() > capacity) {
        std::vector<std::pair<std::uint32_t, double>> byAge;
        for (const auto& [number, entry] : entries_) byAge.emplace_back(number, entry.capturedAt);
        // Oldest first: with 26 entries, the first two are erased.
        std::stable_sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (std::size_t i = 0; i < byAge.size() - capacity; ++i) entries_.erase(byAge[i].first);
    }
    return previews;
}

} // namespace corvane
