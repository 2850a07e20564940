/*
 * Runs all work on the application's thread by addressing it to one context object that lives
 * there. Posts go through the event queue, while delayed and repeating work first hops to that
 * thread, where its QTimer is made. Cancelling is shared through CancelState: a single shot looks
 * at it when it fires, and a repeating timer is also stopped by a cancel hook.
 */
#include "platform/host/HostScheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace corvane {

namespace platform::host {

namespace {

int milliseconds(double seconds, int minimum) {
    double ms = std::ceil(seconds * 1000);
    // Written as a negation so that NaN gets the minimum too. Rounding up keeps a timer from
    // firing early: 0.0012 s gives 2 ms. The cap below keeps the cast within int.
    if (!(ms >= minimum)) {
        return minimum;
    }
    return ms > 2'000'000'000 ? 2'000'000'000 : static_cast<int>(ms);
}

} // namespace

HostScheduler::HostScheduler() : context_(std::make_unique<QObject>()) {
    if (auto* application = QCoreApplication::instance()) {
        context_->moveToThread(application->thread());
    }
}

HostScheduler::~HostScheduler() = default;

double HostScheduler::systemUptime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double HostScheduler::uptime() const { return systemUptime(); }

void HostScheduler::onMainThread(std::function<void()> work) {
    if (QThread::currentThread() == context_->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
    }
}

void HostScheduler::schedulePost(std::function<void()> work) {
    // Queued even from the main thread, so the work never runs inside the caller.
    QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

void HostScheduler::scheduleAfter(double seconds, std::shared_ptr<CancelState> state, std::function<void()> work) {
    onMainThread([this, seconds, state = std::move(state), work = std::move(work)] {
        QTimer::singleShot(milliseconds(seconds, 0), Qt::PreciseTimer, context_.get(), [state, work] {
            if (!state->isCancelled()) {
                work();
            }
        });
    });
}

void HostScheduler::scheduleRepeating(double interval, std::shared_ptr<CancelState> state, std::function<void()> work) {
    onMainThread([this, interval, state = std::move(state), work = std::move(work)] {
        auto* timer = new QTimer(context_.get());
        timer->setTimerType(Qt::PreciseTimer);
        // At least 1 ms, since a zero interval would fire on every pass of the loop.
        timer->setInterval(milliseconds(interval, 1));
        QObject::connect(timer, &QTimer::timeout, timer, [timer, state, work] {
            if (state->isCancelled()) {
                timer->stop();
                // Deleted later, not here, because this lambda belongs to the timer being deleted.
                timer->deleteLater();
                return;
            }
            work();
        });
        timer->start();
        QPointer<QTimer> guarded(timer);
        state->setOnCancel([guarded] {
            if (guarded) {
                QMetaObject::invokeMethod(
                    guarded.data(),
                    [guarded] {
                        // Checked again: when the call was queued from another thread, the timer
                        // may have gone in between.
                        if (guarded) {
                            guarded->stop();
                            guarded->deleteLater();
                        }
                    },
                    Qt::AutoConnection);
            }
        });
    });
}

} // namespace platform::host

} // namespace corvane
