#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"

#include <functional>

namespace corvane {

class Store;

namespace platform {
class Scheduler;
}

// Turns the store's announcements, which come before each change, into one call after the
// change: the first announcement posts a refresh on the main queue, and every change until it
// runs joins that one refresh. So a view that redraws from the store sees the new values, once
// per burst of changes. Main thread.
class StoreWatch {
public:
    StoreWatch(Store& store, platform::Scheduler& scheduler);
    StoreWatch(const StoreWatch&) = delete;
    StoreWatch& operator=(const StoreWatch&) = delete;

    // Calls the observer after each burst of store changes.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }
    // Whether a refresh is queued.
    bool pending() const { return pending_; }

private:
    void announce();

    platform::Scheduler& scheduler_;
    Signal<> changed_;
    bool pending_ = false;
    Lifetime<StoreWatch> lifetime_{*this};
    Connection storeConnection_;
};

} // namespace corvane
