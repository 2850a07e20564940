#pragma once

#include "platform/WindowStacking.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The top-level windows of a simulated screen, bottom to top. Tests build the order (windows,
// the frames that hold them, which are applications' windows) and act as the window manager on
// it (raise, show, hide); the program's restacks change it and are recorded, and every change
// is told to the observers as the server's notifications would be.
class SimulatedWindowStacking final : public WindowStacking {
public:
    SimulatedWindowStacking();
    ~SimulatedWindowStacking() override;

    std::optional<Snapshot> snapshot(const std::vector<std::uint32_t>& windows) override;
    bool placeBelow(std::uint32_t window, std::uint32_t sibling) override;
    bool raiseToTop(std::uint32_t window) override;
    Subscription observeStacking(std::function<void()> observer) override;

    // A top-level window shown at the top; `holds` are windows inside it (a frame's client).
    void show(std::uint32_t window, bool application, std::vector<std::uint32_t> holds = {});
    void hide(std::uint32_t window);
    // As the window manager raises a frame: to the top, or directly below `sibling`.
    void raise(std::uint32_t window, std::optional<std::uint32_t> below = std::nullopt);
    // The top-level windows, bottom to top.
    std::vector<std::uint32_t> order() const;
    // The program's restacks, in order: "5 below 2", "5 to top".
    const std::vector<std::string>& restacks() const { return restacks_; }
    // The next snapshot fails.
    void failNextSnapshot() { failSnapshot_ = true; }

private:
    void changed();
    std::vector<WindowStacking::Level>::iterator find(std::uint32_t window);
    bool move(std::uint32_t window, std::optional<std::uint32_t> below);

    std::vector<Level> levels_;
    std::map<std::uint32_t, std::uint32_t> topLevels_;
    std::vector<std::string> restacks_;
    bool failSnapshot_ = false;
    // Shared with the subscriptions, which may outlive or end during a call.
    std::shared_ptr<std::map<int, std::function<void()>>> observers_;
    int nextObserver_ = 0;
};

} // namespace platform::sim

} // namespace corvane
