#pragma once

#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/SettingsServices.h"
#include "platform/DesktopEntries.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

class Store;

namespace platform {
class Files;
struct Services;
class Workspace;
}

class FileChooser;
class GesturePipeline;
class MacGestureSettings;
class QtApplicationChooser;
class TrackpadSwitchingControl;
struct GeneralPageServices;
class SettingsRootWidget;
class StoreWatch;

// What the settings window needs for the life of the application: the store watch, the
// application chooser and the services; it makes the window's root when the window is first
// shown. Main thread.
class SettingsWindowHost {
public:
    // `macGestures` may be none (see SettingsServices).
    SettingsWindowHost(const platform::Services& services, Store& store, GesturePipeline& pipeline,
                       MacGestureSettings* macGestures);
    ~SettingsWindowHost();
    SettingsWindowHost(const SettingsWindowHost&) = delete;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = delete;

    // The root of a new settings window, "CorvaneSettingsRoot".
    SettingsRootWidget* makeRoot();

    StoreWatch& storeWatch() { return *storeWatch_; }
    // What the window-manager page calls of layout capture and drag snapping; given to the
    // roots made after it is set.
    void setWindowFeatures(WindowFeatures features) { windowFeatures_ = std::move(features); }
    // The program's resource folder, for the pages that show files shipped with it.
    void setResources(std::optional<std::filesystem::path> folder) { resources_ = std::move(folder); }

private:
    const platform::Services& services_;
    Store& store_;
    MacGestureSettings* macGestures_;
    std::unique_ptr<StoreWatch> storeWatch_;
    std::unique_ptr<QtApplicationChooser> chooser_;
    ShortcutRecorder::Group recorders_;
    std::unique_ptr<FileChooser> fileChooser_;
    // Outlives every page, so a change of the setting that runs when a page goes is still known
    // to the next one.
    std::unique_ptr<TrackpadSwitchingControl> trackpadSwitching_;
    std::unique_ptr<GeneralPageServices> general_;
    WindowFeatures windowFeatures_;
    std::optional<std::filesystem::path> resources_;
    QPointer<QWidget> root_;
};

// The applications this machine's desktop offers: the desktop entries of the files port's
// folders (see platform::DesktopEntries::shownApplications), by name, identified by their
// desktop file ID.
std::vector<ApplicationEntry> desktopEntries(platform::Files& files);
// What "Add App…" offers: the running applications with a bundle, then the desktop's
// applications that are not running.
std::vector<ApplicationEntry> chooserApplications(platform::Workspace& workspace, platform::Files& files);

} // namespace corvane
