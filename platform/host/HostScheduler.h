#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane {

namespace platform::host {

// The Qt event loop of the main thread as the main queue. post() is thread-safe (a queued call
// into the main thread); after() and every() are meant for the main thread and hand the work
// to the main thread when called elsewhere. Timers are precise to the millisecond. uptime() is
// the monotonic clock (seconds since boot, not counting sleep).
class HostScheduler final : public Scheduler {
public:
    // Needs a QCoreApplication; lives on the main thread.
    HostScheduler();
    ~HostScheduler() override;

    double uptime() const override;
    static double systemUptime();

protected:
    void schedulePost(std::function<void()> work) override;
    void scheduleAfter(double seconds, std::shared_ptr<CancelState> state, std::function<void()> work) override;
    void scheduleRepeating(double interval, std::shared_ptr<CancelState> state, std::function<void()> work) override;

private:
    void onMainThread(std::function<void()> work);

    // The receiver of all work; destroying it drops work that has not run yet.
    std::unique_ptr<QObject> context_;
};

} // namespace platform::host

} // namespace corvane
