/*
 * Collects lines under one mutex, which each method here takes. line() calls the listener with
 * that lock held, so the listener hears lines in the order they are stored; as std::mutex is not
 * recursive, the listener must not call back into this object.
 */
#include "platform/sim/CapturedDiagnostics.h"

#include "platform/StandardOutputDiagnostics.h"

namespace corvane {

namespace platform::sim {

void CapturedDiagnostics::line(std::string_view text) {
    bool echo;
    {
        std::lock_guard guard(mutex_);
        lines_.emplace_back(text);
        echo = echo_;
        if (listener_) {
            listener_(text);
        }
    }
    // Standard output is written after the lock is released, going by the echo setting read under
    // it.
    if (echo) {
        StandardOutputDiagnostics().line(text);
    }
}

std::vector<std::string> CapturedDiagnostics::lines() const {
    std::lock_guard guard(mutex_);
    return lines_;
}

void CapturedDiagnostics::clear() {
    std::lock_guard guard(mutex_);
    lines_.clear();
}

void CapturedDiagnostics::setEcho(bool echo) {
    std::lock_guard guard(mutex_);
    echo_ = echo;
}

void CapturedDiagnostics::setListener(Listener listener) {
    std::lock_guard guard(mutex_);
    listener_ = std::move(listener);
}

} // namespace platform::sim

} // namespace corvane
