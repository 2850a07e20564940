#pragma once

#include <memory>
#include <utility>

namespace corvane {

// A token that callbacks and delayed work of an owner hold weakly, so that work which fires
// after the owner is gone does nothing. The owner keeps the one strong reference as a member
// and drops it when it is destroyed.
//
// Only the main thread may reach the owner through a locked token: another thread may hold the
// weak token and pass it back to the main queue, never call the owner itself.
template <typename Owner>
class Lifetime {
public:
    explicit Lifetime(Owner& owner) : token_(std::make_shared<Owner*>(&owner)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<Owner*> weak() const { return token_; }

    // Wraps work so that it calls `work(owner, args...)` only while the owner lives.
    template <typename Work>
    auto guard(Work work) const {
        return [weak = weak(), work = std::move(work)](auto&&... args) {
            if (auto owner = weak.lock()) work(**owner, std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<Owner*> token_;
};

} // namespace corvane
