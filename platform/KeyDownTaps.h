#pragma once

#include "platform/EventTap.h"
#include "platform/InputMonitoring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

namespace platform {

// The key-down taps of an input watcher that hears keys itself: each tap made here hears every
// key-down delivered while it is enabled, until it is destroyed. A tap may outlive the watcher;
// it then hears nothing. Main thread.
class KeyDownTaps {
public:
    KeyDownTaps() = default;
    KeyDownTaps(const KeyDownTaps&) = delete;
    KeyDownTaps& operator=(const KeyDownTaps&) = delete;

    // `changed`, when given, hears each time a tap is made or goes (the watcher may start or
    // stop reading then).
    std::unique_ptr<EventTap> add(InputMonitoring::KeyDownCallback callback, std::function<void()> changed = {}) {
        const std::uint64_t id = next_++;
        auto tap = std::make_unique<Tap>(std::move(callback), [this, id, changed, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            taps_.erase(id);
            if (changed) changed();
        });
        taps_.emplace(id, tap.get());
        if (changed) changed();
        return tap;
    }

    bool empty() const { return taps_.empty(); }

    void deliver(const KeyboardEvent& event) {
        // A copy: a callback may remove taps.
        std::vector<std::uint64_t> ids;
        for (const auto& entry : taps_) ids.push_back(entry.first);
        for (std::uint64_t id : ids) {
            if (auto it = taps_.find(id); it != taps_.end()) it->second->deliver(event);
        }
    }

private:
    class Tap final : public EventTap {
    public:
        Tap(InputMonitoring::KeyDownCallback callback, std::function<void()> remove)
            : callback_(std::move(callback)), remove_(std::move(remove)) {}
        ~Tap() override {
            if (remove_) remove_();
        }
        void setEnabled(bool enabled) override { enabled_ = enabled; }
        bool isEnabled() const override { return enabled_; }
        void deliver(const KeyboardEvent& event) {
            if (enabled_) callback_(TapEventType::keyDown, event);
        }

    private:
        InputMonitoring::KeyDownCallback callback_;
        std::function<void()> remove_;
        bool enabled_ = true;
    };

    std::map<std::uint64_t, Tap*> taps_;
    std::uint64_t next_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform

} // namespace corvane
