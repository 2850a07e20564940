/*
 * Folds store announcements into one posted task, with pending_ marking that a task is queued.
 */
#include "Quillmont/settings/StoreWatch.h"

#include "Quillmont/actions/Store.h"
#include "platform/Scheduler.h"

namespace corvane {

StoreWatch::StoreWatch(Store& store, platform::Scheduler& scheduler) : scheduler_(scheduler) {
    storeConnection_ = store.observeWillChange([this](Store::Field) { announce(); });
}

void StoreWatch::announce() {
    if (pending_) return;
    pending_ = true;
    scheduler_.post(lifetime_.guard([](StoreWatch& self) {
        // Lowered before emitting, so a store change made by an observer queues another refresh.
        self.pending_ = false;
        self.changed_.emit();
    }));
}

} // namespace corvane
