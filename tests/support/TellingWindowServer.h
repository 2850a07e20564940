#pragma once

#include "platform/WindowServer.h"

#include <cstdint>
#include <functional>
#include <map>

namespace corvane {

// Another window server's list (the simulated desktop's), from a window server that tells of
// window changes when the test says so, as the X11 one does from the server's events.
class TellingWindowServer final : public platform::WindowServer {
public:
    explicit TellingWindowServer(platform::WindowServer& inner) : inner_(inner) {}

    std::optional<std::vector<platform::WindowInfo>> onScreenWindows() override { return inner_.onScreenWindows(); }
    std::optional<platform::WindowInfo> windowInfo(std::uint32_t number) override { return inner_.windowInfo(number); }
    std::optional<std::vector<platform::WindowInfo>> allWindows() override { return inner_.allWindows(); }
    platform::Subscription observeWindowChanges(std::function<void()> observer) override {
        std::uint64_t id = next_++;
        observers_.emplace(id, std::move(observer));
        return platform::Subscription([this, id] { observers_.erase(id); });
    }

    // Tells every observer that windows changed.
    void tell() {
        auto observers = observers_;
        for (auto& [id, observer] : observers) observer();
    }
    std::size_t observers() const { return observers_.size(); }

private:
    platform::WindowServer& inner_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t next_ = 0;
};

} // namespace corvane
