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
#include "platform/host/linux/XdgFolders.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string_view>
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
    const char* home = std::getenv("HOME");
    auto folders = platform::host::XdgFolders::of(home ? home : "");
    std::vector<std::filesystem::path> result;
    // Without a home there is no user data folder, only the shared ones.
    if (folders.data.is_absolute()) result.push_back(folders.data / "applications");
    for (const auto& dir : folders.dataDirs) result.push_back(dir / "applications");
    return result;
}

namespace {

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A string value of a desktop entry with its escapes (\s, \n, \t, \r, \\) resolved.
std::string unescaped(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        default:
            result += value[i];
            break;
        }
    }
    return result;
}

// The keys of a desktop entry's main group that the chooser needs.
struct DesktopEntryKeys {
    std::string name, type;
    bool hidden = false;
};

DesktopEntryKeys readDesktopEntry(const std::filesystem::path& file) {
    DesktopEntryKeys keys;
    std::ifstream in(file);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inEntry || line.starts_with('#') || equals == std::string::npos) continue;
        // Blanks around "=" do not count; "Name[de]" is another key than "Name".
        std::string_view key = trimmedSpaces(std::string_view(line).substr(0, equals));
        std::string_view value = trimmedSpaces(std::string_view(line).substr(equals + 1));
        if (key == "Name" && keys.name.empty()) keys.name = unescaped(value);
        if (key == "Type") keys.type = value;
        if ((key == "NoDisplay" || key == "Hidden") && value == "true") keys.hidden = true;
    }
    return keys;
}

} // namespace

std::vector<ApplicationEntry> desktopEntries(const std::vector<std::filesystem::path>& applicationFolders) {
    std::vector<ApplicationEntry> entries;
    std::set<std::string> identifiers;
    for (const auto& folder : applicationFolders) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The desktop file ID: the path below the folder with "/" as "-" ("kde/konsole"
            // is "kde-konsole"), here without ".desktop".
            std::string identifier = file.lexically_relative(folder).replace_extension().generic_string();
            std::replace(identifier.begin(), identifier.end(), '/', '-');
            // An earlier folder's entry of the same identifier wins, a hidden one too.
            if (!identifiers.insert(identifier).second) continue;
            DesktopEntryKeys keys = readDesktopEntry(file);
            if (keys.hidden || keys.type != "Application" || keys.name.empty()) continue;
            entries.push_back({keys.name, file, identifier});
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
                              general_.get(),
                              services_,
                              windowFeatures_,
                              resources_};
    auto* root = new SettingsRootWidget(services);
    root_ = root;
    return root;
}

} // namespace corvane
