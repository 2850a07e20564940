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
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

namespace corvane {

namespace {

// The applications that run on the desktop, with a bundle.
std::vector<ApplicationEntry> runningApplications(platform::Workspace& workspace) {
    std::vector<ApplicationEntry> entries;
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

std::vector<std::filesystem::path> xdgApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome) {
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (home && *home) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) folders.emplace_back(std::filesystem::path(dirs.substr(start, end - start)) / "applications");
        start = end + 1;
    }
    return folders;
}

std::vector<ApplicationEntry> desktopEntries(const std::vector<std::filesystem::path>& applicationFolders) {
    std::vector<ApplicationEntry> entries;
    std::set<std::string> identifiers;
    for (const auto& folder : applicationFolders) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // An earlier folder's entry of the same identifier wins.
            std::string identifier = file.stem().string();
            if (identifiers.contains(identifier)) continue;
            std::ifstream in(file);
            std::string line, name, type;
            bool inEntry = false, hidden = false;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.starts_with('[')) {
                    inEntry = line == "[Desktop Entry]";
                    continue;
                }
                if (!inEntry) continue;
                if (line.starts_with("Name=") && name.empty()) name = line.substr(5);
                if (line.starts_with("Type=")) type = line.substr(5);
                if (line == "NoDisplay=true" || line == "Hidden=true") hidden = true;
            }
            identifiers.insert(identifier);
            if (hidden || type != "Application" || name.empty()) continue;
            entries.push_back({name, file, identifier});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ApplicationEntry& a, const ApplicationEntry& b) { return a.name < b.name; });
    return entries;
}

SettingsWindowHost::SettingsWindowHost(const platform::Services& services, Store& store, GesturePipeline& pipeline,
                                       MacGestureSettings* macGestures)
    : services_(services), store_(store), macGestures_(macGestures) {
    storeWatch_ = std::make_unique<StoreWatch>(store_, services_.requireScheduler());
    platform::Workspace& workspace = services_.requireWorkspace();
    chooser_ = std::make_unique<QtApplicationChooser>(
        [&workspace] {
            auto entries = runningApplications(workspace);
            auto installed = desktopEntries(xdgApplicationFolders());
            entries.insert(entries.end(), installed.begin(), installed.end());
            return entries;
        },
        [this]() -> QWidget* { return root_ ? root_->window() : nullptr; });
    fileChooser_ = std::make_unique<QtFileChooser>([this]() -> QWidget* { return root_ ? root_->window() : nullptr; });
    trackpadSwitching_ = std::make_unique<TrackpadSwitchingControl>(AutomaticTrackpadSwitching::create(services_));
    general_ = std::make_unique<GeneralPageServices>(
        GeneralPageServices{pipeline, services_.requireFiles(), services_.requireInputMonitoring(),
                            services_.requireSystemInfo(), services_.requireWindowScreenshots(),
                            services_.requireLoginItem(), *trackpadSwitching_, *fileChooser_});
}

SettingsWindowHost::~SettingsWindowHost() = default;

SettingsRootWidget* SettingsWindowHost::makeRoot() {
    SettingsServices services{store_,
                              *storeWatch_,
                              services_.requireScheduler(),
                              services_.requireWorkspace(),
                              services_.requireAccessibility(),
                              *chooser_,
                              macGestures_,
                              general_.get()};
    auto* root = new SettingsRootWidget(services);
    root_ = root;
    return root;
}

} // namespace corvane
