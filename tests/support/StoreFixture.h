#pragma once

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "platform/Preferences.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/ActionPrinting.h"
#include "support/PreferencePrinting.h"
#include "support/RecordingPinOnTop.h"
#include "support/RecordingWindowManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvane {

// A store on its own simulated desktop and gesture pipeline, with window services that record
// what they are asked. launch() builds a fresh store, as a new launch of the program would, over
// the same desktop.
class StoreFixture : public testing::Test {
protected:
    std::unique_ptr<Store> launch() {
        return std::make_unique<Store>(desktop.services(), pipeline, windowManager, pinOnTop);
    }

    std::optional<platform::PreferenceValue> stored(std::string_view key) {
        return desktop.preferences().value(platform::Preferences::standardDomain, key);
    }
    void store(std::string_view key, platform::PreferenceValue value) {
        desktop.preferences().setValue(platform::Preferences::standardDomain, key, std::move(value));
    }

    // A file's content, or "<missing>".
    std::string contents(const std::filesystem::path& path) {
        auto text = desktop.files().read(path);
        return text ? *text : "<missing>";
    }
    void write(const std::filesystem::path& path, std::string_view text) {
        ASSERT_TRUE(desktop.files().createDirectories(path.parent_path()));
        ASSERT_TRUE(desktop.files().writeAtomically(path, text));
    }

    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    RecordingWindowManager windowManager{desktop.services()};
    RecordingPinOnTop pinOnTop{desktop.accessibility(), windowManager};
};

} // namespace corvane
