#pragma once

#include "Quillmont/windows/WindowManager.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// A window manager that records what the program asks of it instead of moving windows.
class RecordingWindowManager : public WindowManager {
public:
    struct Join {
        std::string screen; // the screen's name
        std::int64_t index;

        friend bool operator==(const Join&, const Join&) = default;
    };
    struct Repopulation {
        std::vector<MinimizedWindow> windows;
        bool primary;
        bool secondary;
        bool useQuadrants;

        friend bool operator==(const Repopulation&, const Repopulation&) = default;
    };

    using WindowManager::WindowManager;

    void perform(LentoraAction action) override { performed.push_back(action); }
    std::set<std::uint32_t> repopulate(const std::vector<MinimizedWindow>& windows, bool primary, bool secondary,
                                       bool useQuadrants) override {
        repopulations.push_back({windows, primary, secondary, useQuadrants});
        return restoredByRepopulation;
    }
    // Joining keeps the manager's own bookkeeping (the floating set).
    void joinTiling(const LentoraWindow& window, const platform::Screen& screen, std::int64_t index) override {
        joins.push_back({screen.name, index});
        WindowManager::joinTiling(window, screen, index);
    }
    void refreshAutoTiling() override { ++autoTilingRefreshes; }
    std::int64_t restore(const SavedWindowLayout& layout) override {
        restoredLayouts.push_back(layout);
        return windowsPutBack;
    }

    std::vector<LentoraAction> performed;
    std::vector<Join> joins;
    int autoTilingRefreshes = 0;
    std::vector<Repopulation> repopulations;
    // What the next repopulation answers.
    std::set<std::uint32_t> restoredByRepopulation;
    std::vector<SavedWindowLayout> restoredLayouts;
    // What restoring a layout answers.
    std::int64_t windowsPutBack = 0;
};

} // namespace corvane
