#pragma once

#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/FileChooser.h"
#include "Quillmont/settings/GeneralPage.h"
#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/TrackpadSwitchingControl.h"
#include "support/StoreFixture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// macOS's own gestures as the settings window sees them, set by the test.
class FakeMacGestures final : public MacGestureSettings {
public:
    std::vector<std::string> active;
    // Gesture name → conflict text.
    std::map<std::string, std::string> conflicts;
    int turnOffCount = 0;
    int restoreCount = 0;
    // What stays on after "Turn Off" (gestures that could not be switched off).
    std::vector<std::string> stuck;
    // Whether switching off or restoring fails to store some setting.
    bool failing = false;
    bool backup = false;

    std::vector<std::string> activeNames() override { return active; }
    bool turnOff() override {
        ++turnOffCount;
        backup = true;
        if (failing) return false;
        active = stuck;
        conflicts.clear();
        return true;
    }
    bool restore() override {
        ++restoreCount;
        if (failing) return false;
        backup = false;
        return true;
    }
    bool backupExists() override { return backup; }
    std::optional<std::string> conflict(const Gesture& gesture) override {
        auto found = conflicts.find(gesture.name());
        if (found == conflicts.end()) return std::nullopt;
        return found->second;
    }
};

// An application chooser the test answers.
class FakeApplicationChooser final : public ApplicationChooser {
public:
    std::vector<Request> requests;
    Completion pending;

    void chooseApplication(const Request& request, Completion completion) override {
        requests.push_back(request);
        pending = std::move(completion);
    }
    void answer(std::optional<Choice> choice) {
        auto done = std::exchange(pending, nullptr);
        ASSERT_TRUE(done) << "no chooser is open";
        done(std::move(choice));
    }
};

// File dialogs the test answers: each call takes the next answer (none: the user cancels).
class FakeFileChooser final : public FileChooser {
public:
    std::vector<Request> saves;
    std::vector<Request> opens;
    std::optional<std::filesystem::path> answer;

    std::optional<std::filesystem::path> chooseFileToSave(const Request& request) override {
        saves.push_back(request);
        return std::exchange(answer, std::nullopt);
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const Request& request) override {
        opens.push_back(request);
        return std::exchange(answer, std::nullopt);
    }
};

// A store that has loaded its configuration file, on a simulated desktop that has the system's
// app launcher (unless told otherwise), with the settings window's services around it.
class SettingsFixture : public StoreFixture {
protected:
    explicit SettingsFixture(bool appLauncher = true) {
        if (appLauncher) desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
        store = launchWith("{}");
    }

    // A fresh store that loaded the configuration text.
    std::unique_ptr<Store> launchWith(std::string_view configuration) {
        auto s = launch();
        write(s->configURL(), configuration);
        s->reload();
        return s;
    }

    SettingsServices services() {
        if (!watch) watch = std::make_unique<StoreWatch>(*store, desktop.scheduler());
        return {*store,
                *watch,
                desktop.scheduler(),
                desktop.workspace(),
                desktop.accessibility(),
                chooser,
                recorders,
                &macGestures,
                &general,
                desktop.services(),
                windowFeatures,
                resources};
    }

    // The stored entry under the key, none when there is none.
    std::optional<Action> stored(const std::string& key) {
        auto found = store->actions().find(key);
        if (found == store->actions().end()) return std::nullopt;
        return found->second;
    }

    // Runs the main queue's due work (the store watch's refresh among it).
    void settle() { desktop.scheduler().advance(0); }

    FakeMacGestures macGestures;
    FakeApplicationChooser chooser;
    ShortcutRecorder::Group recorders;
    FakeFileChooser fileChooser;
    TrackpadSwitchingControl trackpadSwitching{AutomaticTrackpadSwitching::create(desktop.services())};
    GeneralPageServices general{pipeline,
                                desktop.files(),
                                desktop.inputMonitoring(),
                                desktop.systemInfo(),
                                desktop.screenRecordingAccess(),
                                desktop.loginItem(),
                                trackpadSwitching,
                                fileChooser};
    WindowFeatures windowFeatures;
    std::optional<std::filesystem::path> resources;
    std::unique_ptr<Store> store;
    std::unique_ptr<StoreWatch> watch;
};

} // namespace corvane
