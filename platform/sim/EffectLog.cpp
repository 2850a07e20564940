#include "platform/sim/EffectLog.h"

namespace corvane {

namespace platform::sim {

void EffectLog::record(double uptime, Effect::Detail detail) {
    std::lock_guard guard(mutex_);
    effects_.push_back(Effect{uptime, std::move(detail)});
    // Under the lock, so that effects recorded on two threads reach the listener in log order.
    if (listener_) {
        listener_(effects_.back());
    }
}

void EffectLog::setListener(Listener listener) {
    std::lock_guard guard(mutex_);
    listener_ = std::move(listener);
}

std::vector<Effect> EffectLog::effects() const {
    std::lock_guard guard(mutex_);
    return effects_;
}

std::vector<std::string> EffectLog::lines() const {
    std::vector<std::string> lines;
    for (const auto& effect : effects()) {
        lines.push_back(effectLine(effect));
    }
    return lines;
}

std::size_t EffectLog::size() const {
    std::lock_guard guard(mutex_);
    return effects_.size();
}

void EffectLog::clear() {
    std::lock_guard guard(mutex_);
    effects_.clear();
}

} // namespace platform::sim

} // namespace corvane
