#pragma once

#include "support/StoreFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

// How the effect log ends a key posted with the system's state to the system.
inline const std::string hidStateTagged = " from hid state tag CRVN \u2192 hid";

// A launched store on a desktop with one 1440 × 900 screen, for tests of what actions do.
// takeEffects() and takeLines() hand over what happened since they were last called.
class ActionFixture : public StoreFixture {
protected:
    ActionFixture() { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    // The effects since the last call, as their lines without the "effect: " lead.
    std::vector<std::string> takeEffects() {
        std::vector<std::string> lines;
        for (auto& line : desktop.effects().lines()) lines.push_back(line.substr(std::string_view("effect: ").size()));
        desktop.effects().clear();
        return lines;
    }
    // The diagnostic lines since the last call.
    std::vector<std::string> takeLines() {
        auto lines = desktop.diagnostics().lines();
        desktop.diagnostics().clear();
        return lines;
    }

    platform::sim::SimulatedApplication& app(const std::string& bundleID, const std::string& name = {}) {
        return desktop.addApplication({bundleID, name.empty() ? bundleID : name});
    }
    // An application with one window, made frontmost.
    platform::sim::SimulatedApplication& frontApp(const std::string& bundleID, const std::string& name = {}) {
        auto& application = app(bundleID, name);
        application.addWindow(Rect(100, 100, 800, 600), "Document");
        desktop.makeFrontmost(application);
        return application;
    }

    // Writes a standard user default (StoreFixture::store, which the store member hides).
    void setDefault(std::string_view key, platform::PreferenceValue value) {
        StoreFixture::store(key, std::move(value));
    }

    void advance(double seconds) { desktop.scheduler().advance(seconds); }

    std::unique_ptr<Store> store = launch();
};

// Lines for expectations: std::vector<std::string> from a braced list.
using Lines = std::vector<std::string>;

} // namespace corvane
