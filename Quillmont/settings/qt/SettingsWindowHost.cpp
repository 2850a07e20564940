/*
 * Holds the long-lived helpers of the settings window and lends them to each root widget it makes.
 * The constructor builds the store watch, the two choosers, the trackpad switching control and
 * then the general page's services, which need the control and the file chooser. makeRoot()
 * gathers these into a SettingsServices and remembers the new root in root_, which the choosers'
 * callbacks read to find a parent window. The free functions compute the application list that is
 * given to the application chooser.
 */
#include "Quillmont/settings/qt/SettingsWindowHost.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/settings/GeneralPage.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/TrackpadSwitchingControl.h"
#include "Quillmont/settings/qt/QtApplicationChooser.h"
#include "Quillmont/settings/qt/QtFileChooser.h"
#include "Quillmont/settings/qt/SettingsRootWidget.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string_view>
#include <system_error>

namespace corvane {

namespace {

// The applications that run on the desktop, with a bundle.
std::vector<ApplicationEntry> runningApplications(platform::Workspace& workspace) {
    std::vector<ApplicationEntry> entries;
    // Bundle paths already listed: two processes of one bundle give one entry, the one met first.
    std::set<std::filesystem::path> seen;
    for (const auto& app : workspace.runningApplications()) {
        if (!app.bundlePath || app.activationPolicy != platform::ActivationPolicy::regular) continue;
        if (!seen.insert(*app.bundlePath).second) continue;
        entries.push_back(
            {app.name.value_or(applicationDisplayName(*app.bundlePath)), *app.bundlePath, app.bundleIdentifier});
    }
    return entries;
}

} // namespace

std::vector<ApplicationEntry> desktopEntries(platform::Files& files) {
    std::vector<ApplicationEntry> entries;
    for (auto& entry : platform::DesktopEntries(files, files.applicationEntries()).shownApplications()) {
        entries.push_back({std::move(entry.name), std::move(entry.file), std::move(entry.id), std::move(entry.icon)});
    }
    return entries;
}

std::vector<ApplicationEntry> chooserApplications(platform::Workspace& workspace, platform::Files& files) {
    auto entries = runningApplications(workspace);
    // A running application that has a desktop entry is listed once.
    std::set<std::filesystem::path> running;
    // The paths are collected before the loop below starts to append, so the loop compares with
    // running applications only. With A running and desktop entries for A and B, the result is A,
    // B.
    for (const auto& entry : entries) running.insert(entry.path);
    for (auto& entry : desktopEntries(files)) {
        if (!running.contains(entry.path)) entries.push_back(std::move(entry));
    }
    return entries;
}

SettingsWindowHost::SettingsWindowHost(const platform::Services& services, Store& store, GesturePipeline& pipeline,
                                       MacGestureSettings* macGestures)
    : services_(services), store_(store), macGestures_(macGestures) {
    storeWatch_ = std::make_unique<StoreWatch>(store_, services_.requireScheduler());
    platform::Workspace& workspace = services_.requireWorkspace();
    platform::Files& files = services_.requireFiles();
    // Both arguments are functions, so the list is computed when it is called for and not here.
    // The second gives null until makeRoot() has run and again after the root is destroyed,
    // because root_ is a QPointer.
    chooser_ =
        std::make_unique<QtApplicationChooser>([&workspace, &files] { return chooserApplications(workspace, files); },
                                               [this]() -> QWidget* { return root_ ? root_->window() : nullptr; });
    fileChooser_ = std::make_unique<QtFileChooser>([this]() -> QWidget* { return root_ ? root_->window() : nullptr; });
    trackpadSwitching_ = std::make_unique<TrackpadSwitchingControl>(AutomaticTrackpadSwitching::create(services_));
    general_ = std::make_unique<GeneralPageServices>(
        GeneralPageServices{pipeline, services_.requireFiles(), services_.requireInputMonitoring(),
                            services_.requireSystemInfo(), services_.requireScreenRecordingAccess(),
                            services_.requireLoginItem(), *trackpadSwitching_, *fileChooser_});
}

// Defined here because the header only forward-declares types that its unique_ptr members delete.
SettingsWindowHost::~SettingsWindowHost() = default;

SettingsRootWidget* SettingsWindowHost::makeRoot() {
    // Built afresh for each root, so window features and resources set since the last one reach
    // it.
    SettingsServices services{store_,
                              *storeWatch_,
                              services_.requireScheduler(),
                              services_.requireWorkspace(),
                              services_.requireAccessibility(),
                              *chooser_,
                              recorders_,
                              macGestures_,
                              general_.get(),
                              services_,
                              windowFeatures_,
                              resources_};
    auto* root = new SettingsRootWidget(services);
    root_ = root;
    return root;
}

} // namespace corvane
