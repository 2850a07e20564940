#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane {

namespace platform::host {

// The keys this program posted through XTest, as the X server's key codes with the tag each
// carried, until the input watcher sees them come back: X passes no tag along, so this is how
// the program's own typing is told apart from the user's. A post that never comes back ages out
// once many newer ones followed.
class OwnKeyPosts {
public:
    void posted(std::uint8_t keycode, std::int64_t tag) {
        std::lock_guard lock(mutex_);
        posts_.emplace_back(keycode, tag);
        if (posts_.size() > 64) posts_.pop_front();
    }
    // The tag of the oldest post of that key not yet seen, taken out; none when it is not ours.
    std::optional<std::int64_t> take(std::uint8_t keycode) {
        std::lock_guard lock(mutex_);
        for (auto it = posts_.begin(); it != posts_.end(); ++it) {
            if (it->first != keycode) continue;
            std::int64_t tag = it->second;
            posts_.erase(it);
            return tag;
        }
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::deque<std::pair<std::uint8_t, std::int64_t>> posts_;
};

} // namespace platform::host

} // namespace corvane
