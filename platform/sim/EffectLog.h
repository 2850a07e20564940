#pragma once

#include "platform/sim/Effect.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The ordered record of everything the program did to the simulated desktop: posted events,
// opened applications, files and URLs, quit requests, launched processes, haptic pulses, Dock
// notifications and Accessibility changes. Any thread may record; tests read it.
class EffectLog {
public:
    // Hears each effect as it is recorded, in the log's order, on the recording thread (the
    // replay tool prints them as they happen). It must not call back into the log.
    using Listener = std::function<void(const Effect&)>;

    void record(double uptime, Effect::Detail detail);
    // Replaces the listener (none: no one listens).
    void setListener(Listener listener);

    std::vector<Effect> effects() const;
    // The effects as their lines, in order.
    std::vector<std::string> lines() const;
    // The details of one kind of effect, in order (e.g. of<PostedEventEffect>()).
    template <typename T>
    std::vector<T> of() const {
        std::lock_guard guard(mutex_);
        std::vector<T> found;
        for (const auto& effect : effects_) {
            if (const T* detail = effect.as<T>()) {
                found.push_back(*detail);
            }
        }
        return found;
    }
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Effect> effects_;
    Listener listener_;
};

} // namespace platform::sim

} // namespace corvane
