#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

namespace signal_detail {

// The part of a signal's slot list that a connection needs to remove its slot.
class SlotOwner {
public:
    virtual void removeSlot(std::uint64_t id) = 0;

protected:
    ~SlotOwner() = default;
};

} // namespace signal_detail

// Keeps one observer connected to a Signal. Destroying the connection, or calling disconnect(),
// removes the observer; doing so after the signal is gone is harmless. Movable, not copyable.
// A default-constructed connection is connected to nothing.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<signal_detail::SlotOwner> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
    ~Connection() { disconnect(); }

    Connection(Connection&& other) noexcept : owner_(std::move(other.owner_)), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            owner_ = std::move(other.owner_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void disconnect() {
        if (id_ == 0) return;
        if (auto owner = owner_.lock()) owner->removeSlot(id_);
        owner_.reset();
        id_ = 0;
    }
    bool connected() const { return id_ != 0 && !owner_.expired(); }

private:
    std::weak_ptr<signal_detail::SlotOwner> owner_;
    std::uint64_t id_ = 0;
};

// A list of observers called in the order they connected. Single-threaded: connect, disconnect
// and emit belong to one thread (the main thread for every signal of the program).
//
// An observer may connect or disconnect observers, itself included, while the signal emits: an
// observer disconnected during an emission is not called later in it, and one connected during
// an emission is first called by the next emission.
template <typename... Args>
class Signal {
public:
    using Observer = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection connect(Observer observer) {
        auto slot = std::make_shared<Slot>(Slot{slots_->nextId++, std::move(observer), true});
        slots_->slots.push_back(slot);
        return Connection(slots_, slot->id);
    }

    void emit(Args... args) const {
        // A snapshot, so that observers may change the list while they are called.
        const auto snapshot = slots_->slots;
        for (const auto& slot : snapshot) {
            if (slot->connected) slot->observer(args...);
        }
    }

    std::size_t observerCount() const { return slots_->slots.size(); }

private:
    struct Slot {
        std::uint64_t id;
        Observer observer;
        bool connected;
    };

    struct Slots final : signal_detail::SlotOwner {
        std::uint64_t nextId = 1;
        std::vector<std::shared_ptr<Slot>> slots;

        void removeSlot(std::uint64_t id) override {
            auto found = std::find_if(slots.begin(), slots.end(), [id](const auto& slot) { return slot->id == id; });
            if (found == slots.end()) return;
            (*found)->connected = false;
            slots.erase(found);
        }
    };

    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

} // namespace corvane
