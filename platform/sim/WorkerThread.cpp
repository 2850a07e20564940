/*
 * Joins the thread before returning, so the work may refer to the caller's locals.
 */
#include "platform/sim/WorkerThread.h"

#include <thread>

namespace corvane {

namespace platform::sim {

void runOnWorkerThread(std::function<void()> work) {
    std::thread worker(std::move(work));
    worker.join();
}

} // namespace platform::sim

} // namespace corvane
