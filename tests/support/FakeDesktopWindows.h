#pragma once

#include "platform/DesktopWindows.h"

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {

// A desktop's own window list as a test keeps it: the test sets the windows and outputs, and
// tells the observers when the desktop has news (tell()). Requests are written down, never
// carried out: the test plays the desktop's answer. A request for a window not in the list, or
// one the abilities lack, is refused.
class FakeDesktopWindows final : public platform::DesktopWindows {
public:
    static constexpr std::uint32_t everything = 0xFFu;

    std::string routeName = "Fake desktop";
    std::uint32_t abilityBits = everything;
    bool answers = true;
    std::string reason = "Turn on the fake desktop's script";
    std::vector<platform::DesktopWindow> list;
    std::vector<platform::DesktopOutput> outputList;
    // Each request, as "setFrame 3 (10, 20, 300, 200)", "activate 3", "setMinimized 3 true", …
    std::vector<std::string> requests;
    // Calls into the route made from within an observer (a route must never be called back then).
    int reentrantCalls = 0;

    std::string name() const override { return routeName; }
    std::uint32_t abilities() const override { return abilityBits; }
    bool available() override { return answers; }
    std::string unavailableReason() override { return answers ? std::string() : reason; }
    std::vector<platform::DesktopWindow> windows() override {
        if (telling_) ++reentrantCalls;
        return list;
    }
    std::vector<platform::DesktopOutput> outputs() override {
        if (telling_) ++reentrantCalls;
        return abilityBits & Ability::workArea ? outputList : std::vector<platform::DesktopOutput>{};
    }
    platform::Subscription observeChanges(std::function<void()> observer) override {
        std::uint64_t key = next_++;
        observers_.emplace(key, std::move(observer));
        return platform::Subscription([this, key] { observers_.erase(key); });
    }

    bool setFrame(std::uint32_t id, Rect frame) override {
        std::ostringstream text;
        text << "setFrame " << id << " (" << frame.origin.x << ", " << frame.origin.y << ", " << frame.size.width
             << ", " << frame.size.height << ")";
        return request(id, Ability::frames, text.str());
    }
    bool setMinimized(std::uint32_t id, bool minimized) override {
        return request(id, Ability::minimize, "setMinimized " + std::to_string(id) + (minimized ? " true" : " false"));
    }
    bool setFullScreen(std::uint32_t id, bool fullScreen) override {
        return request(id, Ability::fullScreen,
                       "setFullScreen " + std::to_string(id) + (fullScreen ? " true" : " false"));
    }
    bool activate(std::uint32_t id) override {
        return request(id, Ability::activate, "activate " + std::to_string(id));
    }
    bool raise(std::uint32_t id) override { return request(id, Ability::raise, "raise " + std::to_string(id)); }
    bool close(std::uint32_t id) override { return request(id, Ability::close, "close " + std::to_string(id)); }

    // The desktop's news: every observer hears that something may have changed.
    void tell() {
        telling_ = true;
        auto observers = observers_;
        for (auto& [key, observer] : observers) observer();
        telling_ = false;
    }
    // Changes a window of the list and tells.
    void change(std::uint32_t id, const std::function<void(platform::DesktopWindow&)>& edit) {
        for (auto& window : list) {
            if (window.id == id) edit(window);
        }
        tell();
    }
    platform::DesktopWindow* find(std::uint32_t id) {
        for (auto& window : list) {
            if (window.id == id) return &window;
        }
        return nullptr;
    }
    std::size_t observers() const { return observers_.size(); }

private:
    bool request(std::uint32_t id, std::uint32_t ability, std::string text) {
        if (telling_) ++reentrantCalls;
        if (!(abilityBits & ability) || !find(id)) return false;
        requests.push_back(std::move(text));
        return true;
    }

    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t next_ = 0;
    bool telling_ = false;
};

} // namespace corvane
