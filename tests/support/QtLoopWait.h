#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvane {

// Runs the Qt event loop (sockets, timers: a bus connection driven by it) until `done` holds or
// `milliseconds` pass (5 s unless told), waiting on events in slices rather than spinning; whether it held. Header
// only: only the Qt test binaries include it.
inline bool runQtLoopUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace corvane
